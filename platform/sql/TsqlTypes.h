// Types of T-SQL expressions and of the columns a query gives, read from the
// tokens of a statement and the catalog. Each SELECT of the statement has its
// scope: the tables and derived tables of its FROM clause (with their columns)
// and, for a sub-select, the scopes around it. A column name is looked up in
// its own scope first; a name no scope knows falls back to the tables the
// statement names anywhere, as the rewriter always did.
//
// The type of an expression follows the engine the statements were written
// for: arithmetic over money stays money, an integer division stays integer,
// CASE, COALESCE and UNION take the highest type of their branches, ISNULL
// the type of its first argument, SUM, MIN, MAX and AVG the type of what they
// take, CAST the type it names. Result columns of a query are typed through
// derived tables, sub-selects and UNION branches, with "*" and "t.*" expanded
// to the columns they stand for.
#pragma once

#include "SqlCatalog.h"
#include "SqlTokenizer.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <memory>

namespace sql {

struct ExprType
{
    ColumnType type; // kind Unknown when not known
    bool nullLiteral = false; // the NULL literal: takes the type of the other branches
    bool looseNumber = false; // a number literal with a decimal point: yields to money
    bool tableColumn = false; // a column of a table in its own scope: the engine knows its type as well
    bool guessed = false; // a column no scope knows, typed by its name alone
};

class TsqlTypes
{
public:
    // `tables` and `aliases` (lower-case alias -> table) are the statement's
    // table names, the fallback for names no scope resolves.
    TsqlTypes(const Tokens &tokens, const SqlCatalog &catalog, const QStringList &tables,
              const QHash<QString, QString> &aliases);
    ~TsqlTypes();

    // Type of the expression [from, to).
    ExprType typeOf(int from, int to) const;
    ValueKind kindOf(int from, int to) const { return typeOf(from, to).type.kind; }
    // The column named at i ("c", "t.c", "[t].[c]"); *next is the token after the name.
    // nullptr when it names no known column.
    const ColumnType *columnAt(int i, int *next) const;
    // A money or decimal column, or an exact money aggregate, anywhere in [from, to).
    bool mentionsMoney(int from, int to) const;
    // Declared types of the statement's result columns when it is a query,
    // "*" expanded: "" where the engine itself knows the column's type or no
    // type is known. Empty when the statement gives no columns or nothing is known.
    QVector<QString> resultColumnTypes() const;

    // End of a select-list item's expression, its alias ("AS x" or a bare "x") left out.
    static int itemExpressionEnd(const Tokens &t, int from, int to);
    // Declared type text of a column type ("VARCHAR(60)", "DECIMAL(14,2)", "MONEY").
    static QString declaredText(const ColumnType &type);

private:
    struct Column
    {
        QString name;
        ExprType type;
    };
    struct Shape
    {
        QVector<Column> columns;
        int placed = 0; // leading columns whose position is certain ("*" of an unknown table stops it)
    };
    struct Source
    {
        QString name; // alias, or the table's name
        QString table; // the table's name; "" for a derived table
        std::shared_ptr<Shape> shape; // null when unknown
    };
    struct Core
    {
        int select = -1; // the SELECT token
        int parent = -1; // SELECT of the enclosing query, -1 at the top
        int nextBranch = -1; // SELECT of the next UNION / EXCEPT / INTERSECT branch
        int itemsFrom = -1, itemsTo = -1;
        int from = -1, fromTo = -1; // FROM clause, after the FROM word
    };

    void findCores();
    const Core *coreOf(int i) const;
    const QVector<Source> &scope(int core) const;
    QVector<Source> readSources(const Core &c) const;
    std::shared_ptr<Shape> tableShape(const QString &table) const;
    std::shared_ptr<Shape> queryShape(int select) const;
    std::shared_ptr<Shape> coreShape(int select) const;
    bool expandStar(int core, int from, int to, Shape *into) const;
    const Column *resolve(int core, const QString &qualifier, const QString &name, bool *ofTable) const;
    const ColumnType *lookup(int i, int *next, bool *ofTable, bool *guessed) const;
    ExprType columnType(int i, int *next) const;
    ExprType functionType(int from, int to) const;
    ExprType caseType(int from, int to) const;
    ExprType arithmeticType(int from, int to, bool *isArithmetic) const;
    int closing(int open) const;
    int topLevelComma(int from, int end) const;

    const Tokens &m_t;
    const SqlCatalog &m_catalog;
    const QStringList &m_tables;
    const QHash<QString, QString> &m_aliases;
    QVector<int> m_coreOf; // per token: SELECT of the innermost query holding it, -1 for none
    QHash<int, Core> m_cores; // by SELECT token
    mutable QHash<int, QVector<Source>> m_scopes;
    mutable QHash<int, std::shared_ptr<Shape>> m_shapes; // query shapes by first SELECT
    mutable QHash<QString, std::shared_ptr<Shape>> m_tableShapes;
    mutable QSet<int> m_readingScopes; // scopes and shapes being read: a name inside them
    mutable QSet<int> m_readingShapes; // sees only the scopes around them
};

// Combines the types of branches that give one column (CASE, COALESCE, UNION):
// the highest type wins; money and decimal win over loose number literals.
ExprType combineBranches(const QVector<ExprType> &types);

} // namespace sql
