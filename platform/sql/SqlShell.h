// The body of the halvoran-sql shell, kept here so tests can drive it.
// Arguments: DBFILE [-c TEXT] [--create] [--translate]. Without -c the batch
// is read from `in`. Each statement's rows are written as a header line of
// column names and one tab-separated line per row; a statement without rows
// writes nothing. --translate prints the SQLite text instead of running it.
#pragma once

#include <QStringList>
#include <QTextStream>
#include <QVariant>

namespace sql {

int runShell(const QStringList &arguments, QTextStream &in, QTextStream &out, QTextStream &err);
// One value as the shell prints it: NULL, money with four decimals, BIT as
// 0 or 1, a date-time as "yyyy-MM-dd HH:mm:ss.zzz", binary as 0x and hex.
QString cellText(const QVariant &value);

} // namespace sql
