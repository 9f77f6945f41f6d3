// TAppAbout: the About box with the program's picture, the system's name and
// a version text, the system's name again with what the system does, and the
// maker's notices (rights, support and sales); shared by both programs: the
// client's main window opens it with the server's version, the server's tray
// menu with the schema version of setting 1. Esc or Ok closes it.
#pragma once

#include <QDialog>

class QLabel;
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
    TvelLabel *Info2 = nullptr; // what the system does
    TvelLabel *Info3 = nullptr; // the rights notice
    TvelLabel *Info4 = nullptr; // support and sales
    QLabel *Logo = nullptr; // the program's picture
    TvelBitBtn *btnOk = nullptr;

private:
    TvelForm *Fx = nullptr;
};
