// What SQL a client sent may do on a session's connection, whoever the user
// (the administrator included): read and write the tables of the database
// (each access then meets the connection's AccessGuard, the server's write
// rule), call the functions listed in ClientSql.cpp and those the application
// allows for its triggers, and begin, commit or roll back a transaction.
// Anything else is refused while the statement is prepared: creating,
// dropping or altering anything (temporary objects and virtual tables
// included), ATTACH, DETACH, PRAGMA, VACUUM, ANALYZE, REINDEX, savepoints,
// SQLite's own tables, and every function not listed.
// The server's own statements (its methods', its upgrade's, its backups')
// are not judged by it.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace sql {

namespace clientsql {

// The largest value (text or blob) a session's statement may make or read:
// far above any text a screen stores (a report with its pictures), and small
// enough that the answers of the statements the server runs at once
// (remote::CallAdmission) stay well within its memory, each value taking a
// few times its size while its answer is made.
constexpr int ValueLimitBytes = 16 * 1024 * 1024;
// What SQLite may take of the server's memory in all, and past what it gives
// back the cache it can: a statement that would need more fails with "out of
// memory" instead of taking the server down.
constexpr qint64 HeapLimitBytes = qint64(768) * 1024 * 1024;
constexpr qint64 SoftHeapLimitBytes = qint64(256) * 1024 * 1024;
// Puts the two heap limits in force for the process (once).
void LimitHeap();

// Whether a client's statement may call the function `name` (compared
// without regard to case).
bool FunctionAllowed(const char *name);
// Lets a client's statement call `name` as well, from now on: a function the
// application adds to its connections (SqlConnection::addFunction) for its
// triggers to call, which only judges a row and changes nothing. A trigger's
// body is judged as part of the client's statement that fires it, so without
// this every write the trigger watches would be refused. Any thread may call it.
void AllowRuleFunction(const QString &name);
// The functions of the list a client's statement may call (the rule
// functions apart), in lower case, sorted.
QStringList AllowedFunctions();

// The verdict on one action SQLite's authorizer reports for a client's
// statement (its action code and arguments), `tables` holding the names of
// the database's tables and views in lower case: Allow when it may go on (to
// the access guard, for a table's access); otherwise *why says why.
// UnknownTable: a table `tables` does not hold (it may be one made since they
// were read).
enum class Verdict { Allow, Deny, UnknownTable };
Verdict Judge(int action, const char *a, const char *b, const char *c, const QSet<QString> &tables, QString *why);

// The refusal of a database command (Create Database, Use of another
// database, sp_databases, BACKUP, RESTORE, an altered column) in a client's SQL.
QString CommandRefusal(const QString &what);

} // namespace clientsql
} // namespace sql
