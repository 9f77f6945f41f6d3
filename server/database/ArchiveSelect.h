// The setup wizard's work apart from its window: the list of the databases of
// the data folder, the structure check of an existing database (thirteen
// tables, names compared without case and surrounding blanks) and selecting
// that database in the settings file.
#pragma once

#include "server/database/CreateNewDatabase.h"

#include <QStringList>

class TvelAdoConnection;

namespace ArchiveSelect {

// The tables a database of this system must hold.
const QStringList &RequiredTables();

// True when every required table is among `tableNames`.
bool CheckDatabaseStructure(const QStringList &tableNames);

// The names "sp_databases" gives for the data folder; `conn` ends closed.
// False and *error when the folder cannot be reached.
bool FillDatabaseList(TvelAdoConnection &conn, const QString &dataFolder, QStringList *names, QString *error);

// Selects the existing database `fields.databaseName` of `serverHome`/Data:
// answers 0 when the settings file now names it, the wizard's message number
// (1 no name, 10 a database without the system's tables), or -1 with *error
// (the database cannot be opened, the settings file cannot be written). A
// database that fails the check stays open on `conn`; otherwise `conn` ends closed.
int SelectExistingDatabase(TvelAdoConnection &conn, const NewDatabaseFields &fields, const QString &serverHome,
                           QString *error);

} // namespace ArchiveSelect
