// The allow-list a client's statements are prepared under.
#include "ClientSql.h"

#include <QReadWriteLock>

#include <algorithm>
#include <iterator>
#include <sqlite3.h>

namespace sql::clientsql {

namespace {

// Every function a client's statement may call: the ones the dialect layer
// writes into its translations (ifnull, substr, instr, strftime, round, the
// hv_ normalisers and exact money aggregates, like) and the ones the screens,
// reports and services name in their SQL, with the rest of SQLite's plain
// scalar, date and aggregate functions. Not here, so refused: fts3_tokenizer
// (a code address, and with two arguments a way into the server's memory),
// load_extension, zeroblob and randomblob (a value of any size from a few
// characters), and SQLite's questions about itself.
const char *const allowedFunctions[] = {
    // SQLite's scalars
    "abs",
    "char",
    "coalesce",
    "format",
    "glob",
    "hex",
    "ifnull",
    "iif",
    "instr",
    "length",
    "likelihood",
    "likely",
    "lower",
    "ltrim",
    "max",
    "min",
    "nullif",
    "printf",
    "quote",
    "replace",
    "round",
    "rtrim",
    "sign",
    "substr",
    "substring",
    "trim",
    "typeof",
    "unicode",
    "unlikely",
    "upper",
    // SQLite's numbers
    "ceil",
    "ceiling",
    "floor",
    "mod",
    "pow",
    "power",
    "sqrt",
    "trunc",
    // SQLite's dates and times
    "current_date",
    "current_time",
    "current_timestamp",
    "date",
    "datetime",
    "julianday",
    "strftime",
    "time",
    "unixepoch",
    // SQLite's aggregates and window functions
    "avg",
    "count",
    "group_concat",
    "sum",
    "total",
    "row_number",
    "rank",
    "dense_rank",
    "ntile",
    "lag",
    "lead",
    "first_value",
    "last_value",
    // the dialect layer's own (SqlFunctions.cpp)
    "like",
    "hv_money",
    "hv_bit",
    "hv_int",
    "hv_datetime",
    "hv_right",
    "hv_left",
    "hv_len",
    "hv_money_sum",
    "hv_money_total",
    "hv_money_avg",
    "getdate",
    // the database's routines (SqlRoutines.h)
    "sp_minindextotimestr",
    "sp_inttotimestr",
    "dayname",
    "datedayname",
    "datedayno",
    "inttodatestr",
};

// The application's rule functions (AllowRuleFunction), in lower case.
struct RuleFunctions
{
    QReadWriteLock lock;
    QSet<QByteArray> names;
};

RuleFunctions &ruleFunctions()
{
    static RuleFunctions functions;
    return functions;
}

QString text(const char *s)
{
    return QString::fromUtf8(s ? s : "");
}

bool isMain(const char *database)
{
    return database && sqlite3_stricmp(database, "main") == 0;
}

// SQLite's record of the schema, which only a statement creating, dropping
// or altering something writes.
bool isSchemaTable(const char *table)
{
    for (const char *name : {"sqlite_master", "sqlite_temp_master", "sqlite_schema", "sqlite_temp_schema"})
        if (table && sqlite3_stricmp(table, name) == 0)
            return true;
    return false;
}

const char *what(int action)
{
    switch (action) {
    case SQLITE_ATTACH:
        return "ATTACH DATABASE";
    case SQLITE_DETACH:
        return "DETACH DATABASE";
    case SQLITE_PRAGMA:
        return "PRAGMA";
    case SQLITE_ANALYZE:
        return "ANALYZE";
    case SQLITE_REINDEX:
        return "REINDEX";
    case SQLITE_SAVEPOINT:
        return "SAVEPOINT";
    default:
        return nullptr;
    }
}

} // namespace

bool FunctionAllowed(const char *name)
{
    if (!name)
        return false;
    if (std::any_of(std::begin(allowedFunctions), std::end(allowedFunctions),
                    [name](const char *f) { return sqlite3_stricmp(f, name) == 0; }))
        return true;
    RuleFunctions &rules = ruleFunctions();
    const QReadLocker lock(&rules.lock);
    return rules.names.contains(QByteArray(name).toLower());
}

void AllowRuleFunction(const QString &name)
{
    RuleFunctions &rules = ruleFunctions();
    const QWriteLocker lock(&rules.lock);
    rules.names.insert(name.toUtf8().toLower());
}

QStringList AllowedFunctions()
{
    QStringList names;
    for (const char *f : allowedFunctions)
        names << QString::fromLatin1(f);
    names.sort();
    return names;
}

Verdict Judge(int action, const char *a, const char *b, const char *c, const QSet<QString> &tables, QString *why)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_TRANSACTION:
    case SQLITE_RECURSIVE:
        return Verdict::Allow;
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (action != SQLITE_READ && isSchemaTable(a))
            break; // a statement that would change the schema
        if (a && sqlite3_strnicmp(a, "sqlite_", 7) != 0 && action == SQLITE_READ && !c && (!b || !*b))
            return Verdict::Allow; // a source read for its rows alone (Count(*)): a table, a view or a query's own
        if (a && isMain(c) && sqlite3_strnicmp(a, "sqlite_", 7) != 0) {
            if (tables.contains(text(a).toLower()))
                return Verdict::Allow;
            *why = QStringLiteral("The statement reaches %1, which is no table of the database: a client's SQL "
                                  "reads and writes the database's tables only")
                       .arg(text(a));
            return Verdict::UnknownTable;
        }
        *why = QStringLiteral("The statement reaches %1, which is no table of the database: a client's SQL reads "
                              "and writes the database's tables only")
                   .arg(text(a));
        return Verdict::Deny;
    case SQLITE_FUNCTION:
        if (FunctionAllowed(b))
            return Verdict::Allow;
        *why = QStringLiteral("The function %1 is not allowed in a client's SQL").arg(text(b));
        return Verdict::Deny;
    default:
        if (const char *command = what(action)) {
            *why = QStringLiteral("%1 is not allowed in a client's SQL").arg(QLatin1String(command));
            return Verdict::Deny;
        }
        break;
    }
    *why = QStringLiteral("A client's SQL does not create, drop or alter tables, views, indexes or triggers, "
                          "temporary ones included");
    return Verdict::Deny;
}

void LimitHeap()
{
    static const bool done = [] {
        sqlite3_hard_heap_limit64(HeapLimitBytes);
        sqlite3_soft_heap_limit64(SoftHeapLimitBytes);
        return true;
    }();
    (void)done;
}

QString CommandRefusal(const QString &what)
{
    return QStringLiteral("%1 is not allowed in a client's SQL").arg(what);
}

} // namespace sql::clientsql
