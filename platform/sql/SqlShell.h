// The body of the halvoran-sql shell, kept here so tests can drive it.
// Arguments: DBFILE [-c TEXT] [--create] [--translate]. Without -c the batch
// is read from `in`. Each statement's rows are written as a header line of
// column names and one tab-separated line per row; a statement without rows
// writes nothing. --translate prints the SQLite text instead of running it.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace sql {

int runShell(const QStringList &arguments, QTextStream &in, QTextStream &out, QTextStream &err);

} // namespace sql
