// TAppAbout: the About box with the system's name and a version text, shared
// by both programs: the client's main window opens it with the server's
// version, the server's tray menu with the schema version of setting 1.
#pragma once

#include <QDialog>

class TvelBitBtn;
class TvelForm;
class TvelLabel;

class TAppAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TAppAbout(const QString &version, QWidget *parent = nullptr);

    // Creates the box with the version text and shows it modally.
    static void ShowAppAbout(const QString &version);

    QString StrVer;
    TvelLabel *xappName = nullptr;
    TvelLabel *LVer = nullptr;
    TvelLabel *Info1 = nullptr;
    TvelBitBtn *btnOk = nullptr;

private:
    TvelForm *Fx = nullptr;
};
