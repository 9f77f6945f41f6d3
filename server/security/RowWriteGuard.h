// The rules on the rows a client's statement writes, where the write rule
// (WriteRule), which sees tables and columns only, cannot tell: each row of
// Settings is judged by its setting (SettingWriters), and the grid layouts
// (GridSettings) are each user's own, so a user writes only rows with his own
// user id. Temporary triggers on every session's connection ask a function
// of the session for each row inserted, changed or deleted; an update that
// changes nothing is no write. The server's own methods are not judged.
// A user's own rows (his grid layouts, his rows of the per-user settings)
// are bounded, since any user may write them: at most OwnRowsLimit() of
// them in each table, each text of them at most OwnTextMaxChars long; a
// write past either is refused with its text and writes nothing.
#pragma once

#include <QString>

namespace remote {
class Session;
class ServerClassRegistry;
} // namespace remote
namespace sql {
class SqlConnection;
}

namespace RowWriteGuard {

// Puts the triggers and their functions on the connection of `session`, for
// each of the two tables it has; false and *error when they cannot be made.
bool Install(remote::Session &session, sql::SqlConnection &connection, QString *error);
// Puts them on every session's connection of the registry's server; a
// session whose connection cannot take them ends.
void InstallOn(remote::ServerClassRegistry &registry);
// The refusal of a write of another user's grid layout.
QString OthersLayoutText();

// Rows a user may keep of his own in each of the two tables (0: no bound);
// the process's, from any thread.
constexpr int OwnRowsDefault = 1000;
void SetOwnRowsLimit(int rows);
int OwnRowsLimit();
// The characters of a text of a user's own row.
constexpr int OwnTextMaxChars = 4096;
// The refusals of a write past those bounds.
QString OwnRowsText(const QString &table, int limit);
QString OwnTextText();

} // namespace RowWriteGuard
