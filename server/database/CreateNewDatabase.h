// The creation batch: makes a new database Data/<name>.db from the table and
// routine scripts, writes the first group and user, the server's settings rows
// and the server settings file's section "Connection". The setup wizard's "New
// Database" page and the headless "--create-database" command both run it.
#pragma once

#include <QString>

class TvelAdoConnection;

// What the wizard's "New Database" page collects.
struct NewDatabaseFields
{
    QString host = QStringLiteral("(local)");
    QString loginName; // the embedded engine has no database logins
    QString loginPassword;
    QString databaseName = QStringLiteral("HalvoranDB");
    QString adminGroup = QStringLiteral("Administrators الإدارة");
    QString userName = QStringLiteral("Admin");
    QString password;
    QString confirmation;
    bool useDatabasePath = false; // the check box beside the path field
    QString databasePath; // folder of the database file
};

// The wizard's numbered message in Arabic or English ("" for an unknown number).
QString NewDatabaseMessage(int number, bool arabic);

// Number of the wizard's message for the first field that fails its check
// (1 database name, 3 administrators group, 4 user name, 5 password,
// 6 confirmation), or 0 when all pass.
int CheckNewDatabaseFields(const NewDatabaseFields &fields);

// The text that creates the database and runs both scripts, comments removed.
QString CreateNewDatabaseBatch(const NewDatabaseFields &fields);

// Runs the whole creation on `conn`, which ends open on the new database.
// `serverHome` is the server program's folder (Data/, BackUp/, the settings
// file). False and *error (the failing check's message, or the database's or
// the settings file's error) on failure; a database left half-made by a
// failing step is removed again, so the same name can be tried once more.
bool CreateNewDatabase(TvelAdoConnection &conn, const NewDatabaseFields &fields, const QString &serverHome,
                       QString *error);

// Writes the settings file's section "Connection" naming the database of
// `fields` (the file is kept readable by its owner only). "Database path"
// holds the folder of a database made with the path option, "" for Data/.
bool WriteConnectionSection(const NewDatabaseFields &fields, const QString &iniPath, QString *error);
