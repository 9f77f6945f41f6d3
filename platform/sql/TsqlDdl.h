// Table and index statements of the T-SQL dialect: CREATE TABLE (declared type
// names kept, the ARABIC_CI_AI collation on every text column, VARCHAR(n)
// lengths checked, file-group and clustering clauses dropped, a primary key
// clause standing after a column without its comma accepted), CREATE/DROP
// INDEX (index names are per table in T-SQL and per database in SQLite, so they
// are stored as "<table>$<name>"), and ALTER TABLE ADD (several columns),
// ALTER COLUMN (done by rebuilding the table) and DROP COLUMN.
#pragma once

#include "SqlCatalog.h"
#include "SqlTokenizer.h"
#include "SqlTranslator.h"

namespace sql {

SqlTranslation translateDdl(const Tokens &tokens, const SqlCatalog &catalog);

// The stored name of index `index` of `table`, and back.
QString storedIndexName(const QString &table, const QString &index);
QString givenIndexName(const QString &table, const QString &stored);

// SQLite text of one column definition of `table` ("Name VarChar(50) not null").
QString columnDefinition(const QString &table, const Tokens &definition, Tokens *tableConstraint = nullptr);

} // namespace sql
