// TRestoreDataBase: lists the backup sets of one month's backup file and
// restores the chosen set into the database named in the settings file; after
// a successful restore the server program ends (the next start connects to
// the restored database).
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class ClientDataSet;
class DataSource;
class QComboBox;
class QLineEdit;
class TveldbGrid;
class TvelAdoConnection;
class TvelBitBtn;
class TvelForm;
class TvelPanel;

class TRestoreDataBase : public QDialog
{
    Q_OBJECT
public:
    // `backupPath` is the backup folder setting, `databaseName` the settings
    // file's "Data source"; `endProgram` runs after a successful restore.
    TRestoreDataBase(TvelAdoConnection &connection, const QString &programFolder, const QString &backupPath,
                     const QString &databaseName, std::function<void()> endProgram, QWidget *parent = nullptr);
    ~TRestoreDataBase() override;

    // The list button: checks month and year and lists the file's sets.
    void ListBackups();
    // "Ok": restores the current set after the confirmation.
    void RestoreCurrent();

    TvelPanel *FormCap = nullptr;
    QComboBox *Month = nullptr;
    QLineEdit *Year = nullptr;
    TvelBitBtn *ListButton = nullptr;
    TveldbGrid *Grid = nullptr; // the sets: "Backup #" (Position), "Backup Date" (BackupFinishDate)
    TvelBitBtn *OkButton = nullptr;
    TvelBitBtn *CancelButton = nullptr;
    TvelForm *manager() const { return m_manager; }
    // The listed sets, one row each: Position, BackupFinishDate (text),
    // BackupType; the grid's current row is the set Ok restores.
    ClientDataSet &Sets() const { return *m_setsData; }

private:
    QString chosenFile(bool showMessages);

    TvelAdoConnection &m_conn;
    QString m_programFolder;
    QString m_backupPath;
    QString m_database;
    std::function<void()> m_endProgram;
    void buildGrid();

    std::unique_ptr<ClientDataSet> m_setsData;
    std::unique_ptr<DataSource> m_setsSource;
    TvelForm *m_manager = nullptr;
};
