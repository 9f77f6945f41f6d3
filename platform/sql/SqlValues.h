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
// A column no declared type describes is typed by all its values: "INT"
// when they are all integers, "FLOAT" when they are numbers (integers become
// doubles), "VARBINARY" for binary values, else "VARCHAR" (numbers become
// their text). Answers the type; the column's values are converted in place.
QString settleUntypedColumn(QVector<QVector<QVariant>> &rows, int column);

// The one text a date-time is kept as: "2024-03-01 08:30:00.000".
QString dateTimeText(const QDateTime &dt);

// What a DATETIME, SMALLDATETIME or DATE column keeps of a value.
enum class DatePrecision { Milliseconds, Minutes, Days };
DatePrecision datePrecisionOf(const QString &upperTypeName);

// The kept text of a date-time written as "yyyy-mm-dd", "yyyy/mm/dd" or
// "yyyymmdd", optionally followed by a blank (or "T") and "hh:mm", "hh:mm:ss"
// or "hh:mm:ss.fff"; blanks around it are ignored and an empty text is
// 1900-01-01, as the original engine has it. Empty when the text is in no
// such form or names no real date or time.
QString keptDateTime(QStringView text, DatePrecision precision = DatePrecision::Milliseconds);
// The date-time of a kept text (or of any text keptDateTime accepts);
// invalid when it is neither.
QDateTime parseDateTime(QStringView text);

} // namespace sql
