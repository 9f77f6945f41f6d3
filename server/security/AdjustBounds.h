// The Hijri adjustment a dated row keeps (its iAdjust column) stays one the
// settings allow, from -2 to 2 (domain/dates/StoredAdjust.h): a row read
// with another adjustment names a day far from its own and falls out of
// every list of a day. The write rule sees tables and columns only, not the
// values a row is written with, so every session's connection carries
// temporary triggers on each table that keeps an adjustment: an insert, or an
// update that changes the column, with any other value (a text, a fraction,
// a number beyond) fails with the refusal in English and Arabic, whoever
// asks and whatever the path (a provider's save, Exec, a method), and the
// statement writes nothing. NULL stays allowed: the readers take it as 0.
#pragma once

#include <QStringList>

namespace remote {
class ServerClassRegistry;
}
namespace sql {
class SqlConnection;
}

namespace AdjustBounds {

// The tables of the schema that keep an iAdjust column.
const QStringList &AdjustedTables();
// Puts the triggers and their function on one connection, for each of the
// tables it has with the column; false and *error when SQLite refuses them.
bool Install(sql::SqlConnection &connection, QString *error);
// Puts them on every session's connection of the registry's server; a
// session whose connection cannot take them ends.
void InstallOn(remote::ServerClassRegistry &registry);

} // namespace AdjustBounds
