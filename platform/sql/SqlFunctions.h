// What every connection gets in SQLite: the ARABIC_CI_AI collation, the T-SQL
// LIKE, the exact money aggregates, the write normalisers the dialect layer
// wraps around written values, the T-SQL scalar functions SQLite lacks, and the
// database's routines.
#pragma once

#include <QString>

struct sqlite3;

namespace sql {

void registerFunctions(sqlite3 *db);

// Name of the check that keeps a VARCHAR(n) column within n characters.
QString lengthCheckName(const QString &table, const QString &column, int size);
// A clear message for a failed check named by lengthCheckName(); others unchanged.
QString describeCheckFailure(const QString &sqliteMessage);

} // namespace sql
