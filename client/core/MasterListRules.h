// The SQL of the master list kit (TMasterList) without a window: the rows of
// a list of names, the criteria of one key's row, and the criteria of a
// usage check. Keys are numbers; the tables, fields and conditions are the
// lists' own descriptions, never typed text.
#pragma once

#include <QString>

// Every row of a list of names (Item_id, Name_a, Name_e) in key order.
QString NameListSelectSql(const QString &table);
// "<keyField>=<key>": the row of one key, where a list checks a typed key is
// free or a row is used.
QString KeyCriteria(const QString &keyField, qint64 key);
// A usage check's criteria: its condition (a column and "=") with the key,
// or nothing (every row of the table counts) for an empty condition.
QString UsageCriteria(const QString &condition, qint64 key);
