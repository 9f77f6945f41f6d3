// TArchiveNew: the setup wizard. It points the server at its database, either
// creating a new one (the creation batch) or selecting an existing one after
// its structure check, and in both cases writes the settings file's section
// "Connection". The server list shows the local hosts found by the discovery.
#pragma once

#include "server/database/CreateNewDatabase.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QToolButton;
class TvelAdoConnection;
class TvelBitBtn;
class TvelCheckBox;
class TvelForm;
class TvelLabel;
class TvelPageControl;
class TvelTabSheet;

class TArchiveNew : public QDialog
{
    Q_OBJECT
public:
    // `serverHome` is the server program's folder (Data/ and the settings file).
    TArchiveNew(const QString &serverHome, TvelAdoConnection &connection, QWidget *parent = nullptr);

    // Where the discovery request goes and how long answers are awaited
    // (a broadcast and five seconds unless set).
    static void setDiscoveryTarget(const QString &address, quint16 port, int waitMs);

    void FillServerList();
    void FillDatabaseList();
    // The "Ok" button: selects the existing database or creates a new one.
    void OkClick();
    // The fields of the "New Database" page as the creation batch takes them.
    NewDatabaseFields fields() const;
    TvelForm *manager() const { return m_manager; }

    QComboBox *HostName = nullptr;
    QLineEdit *LoginName = nullptr;
    QLineEdit *LoginPassword = nullptr;
    TvelLabel *WaitLabel = nullptr;
    TvelPageControl *Pages = nullptr;
    QLineEdit *ArchiveName = nullptr;
    QLineEdit *AdminGroup = nullptr;
    TvelCheckBox *UseDbPath = nullptr;
    QLineEdit *xdbPath = nullptr;
    QToolButton *xdbPathButton = nullptr;
    QLineEdit *UserName = nullptr;
    QLineEdit *Password1 = nullptr;
    QLineEdit *Password2 = nullptr;
    TvelCheckBox *ChooseExisting = nullptr;
    QWidget *ExistingGroup = nullptr;
    QComboBox *ExistingSQLDbName = nullptr;
    TvelBitBtn *OkButton = nullptr;
    TvelBitBtn *CancelButton = nullptr;

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *makeServerPanel();
    TvelTabSheet *makeNewPage();
    TvelTabSheet *makeExistingPage();
    void chooseDatabasePath();
    void selectExistingDatabase();
    void createNewDatabase();
    void showMessage(int number, QWidget *focus);

    QString m_home;
    TvelAdoConnection &m_conn;
    TvelForm *m_manager = nullptr;
};
