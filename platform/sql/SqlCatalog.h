// What the dialect layer knows of a database's tables: each table's columns with
// their declared types, read from SQLite's own catalog. The rewriter asks it
// whether a name is a text or a money column (string "+", exact sums and money
// comparisons depend on it) and what to do with a value written to a column.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace sql {

// Kind of value a declared column type holds.
enum class ValueKind { Unknown, Integer, Bit, Money, Decimal, Float, Text, DateTime, Binary };

struct ColumnType
{
    QString name; // as declared in the table
    QString typeName; // upper case base name: "VARCHAR", "MONEY"
    int size = 0; // n of VARCHAR(n)/CHAR(n)
    int precision = 0; // p of DECIMAL(p,s)
    int scale = 0; // s of DECIMAL(p,s); 4 for money
    bool notNull = false;
    bool primaryKey = false;
    ValueKind kind = ValueKind::Unknown;
};

// Splits "VARCHAR(60)" or "decimal (18, 2)" into its parts.
ColumnType parseDeclaredType(const QString &declared);
ValueKind kindOfType(const QString &upperBaseName);

class SqlCatalog
{
public:
    struct Table
    {
        QString name;
        QVector<ColumnType> columns;
        const ColumnType *column(const QString &name) const;
    };

    void clear()
    {
        m_tables.clear();
        m_anyColumn.clear();
        m_byExactName.clear();
    }
    void addTable(const Table &table);
    const Table *table(const QString &name) const;
    QStringList tableNames() const;
    // The column of that name in the first of `tables` holding it, else in any table.
    const ColumnType *findColumn(const QString &column, const QStringList &tables = {}) const;

private:
    QHash<QString, Table> m_tables; // key: lower-case table name
    // Column name -> type, when every table holding that name agrees on its kind.
    QHash<QString, ColumnType> m_anyColumn;
    // Names as statements spell them -> table (or null), so repeated lookups need no case folding.
    mutable QHash<QString, const Table *> m_byExactName;
};

} // namespace sql
