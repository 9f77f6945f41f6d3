// The database server of one program: the data folder in which each database
// N is the file N.db, and the session connections to them. The server program
// makes one with ProgramHome::file("Data"); each session asks it for its own
// connection.
#pragma once

#include "SqlConnection.h"

#include <QStringList>
#include <memory>

namespace sql {

class SqlServer
{
public:
    explicit SqlServer(const QString &dataFolder);

    QString dataFolder() const { return m_dataFolder; }
    // "<data folder>/<name>.db"; empty when the name is no plain database name.
    QString databaseFile(const QString &name) const;
    bool databaseExists(const QString &name) const;
    // Deletes database `name` with its journal files. Only the server's own code
    // calls this (a creation that failed half way); no statement reaches it.
    bool removeDatabase(const QString &name, QString *error = nullptr) const;
    // Names of the databases in the data folder, sorted.
    QStringList databases() const;

    // A session connection to database `name`, or, for "" or "master", to no
    // database (Create Database, Use and sp_databases work there). nullptr and
    // *error when the database does not exist or cannot be opened.
    std::unique_ptr<SqlConnection> connect(const QString &name, QString *error) const;

    // Handed to every connection made from now on (BACKUP and RESTORE statements).
    void setBackupHook(SqlConnection::CommandHook hook) { m_backupHook = std::move(hook); }

private:
    QString m_dataFolder;
    SqlConnection::CommandHook m_backupHook;
};

} // namespace sql
