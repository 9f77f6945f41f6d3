// Moving values between QVariant and SQLite: binding parameters and reading
// result cells by the kind of their declared column type.
#pragma once

#include "SqlCatalog.h"

#include <QVariant>

struct sqlite3_stmt;

namespace sql {

// Binds `value` to marker `index` (1-based); false on an unsupported value.
bool bindValue(sqlite3_stmt *stmt, int index, const QVariant &value);
// Reads cell `column` of the current row as the `kind` of its column.
QVariant readValue(sqlite3_stmt *stmt, int column, ValueKind kind, int scale);
// ISO text a date-time is kept as: "2024-03-01 08:30:00.000".
QString dateTimeText(const QDateTime &dt);
QDateTime parseDateTime(const QString &text);

} // namespace sql
