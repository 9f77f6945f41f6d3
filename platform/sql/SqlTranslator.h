// The one interface between callers speaking T-SQL and the engine underneath.
// A translator turns one statement into what the engine runs: plain statements
// in the engine's own SQL, or a command the connection carries out itself
// (database commands, column rebuilds, transactions). Another engine gets its
// own translator behind this same interface.
#pragma once

#include "SqlCatalog.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace sql {

// Kind of value each written value is normalised to, per bound target column.
struct SqlTranslation
{
    enum class Kind {
        Statements, // run `statements` in order; the last one's rows are the result
        NoOp, // accepted, nothing to do (SET options, built-in routines)
        CreateDatabase, // args: name
        UseDatabase, // args: name
        ListDatabases, // sp_databases
        RebuildColumn, // args: table, column, new column definition
        Begin,
        Commit,
        Rollback,
        Backup, // args: the statement's words; handled by a backup hook
        Restore,
    };
    Kind kind = Kind::Statements;
    QStringList statements;
    QStringList args;
    QString error; // non-empty: the text is refused with this message
    QVector<QString> columnTypes; // declared type of expression columns, "" when unknown
    bool changesSchema = false; // the catalog must be read again afterwards
};

class SqlTranslator
{
public:
    virtual ~SqlTranslator() = default;
    virtual SqlTranslation translate(const QString &text, const SqlCatalog &catalog) const = 0;
};

} // namespace sql
