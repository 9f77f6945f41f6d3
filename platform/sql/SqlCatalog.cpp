// Declared column types and the catalog of tables the dialect layer consults.
#include "SqlCatalog.h"

#include <QRegularExpression>

namespace sql {

ValueKind kindOfType(const QString &t)
{
    static const QHash<QString, ValueKind> kinds = {
        {"INT", ValueKind::Integer},      {"INTEGER", ValueKind::Integer},    {"SMALLINT", ValueKind::Integer},
        {"TINYINT", ValueKind::Integer},  {"BIGINT", ValueKind::Integer},     {"BIT", ValueKind::Bit},
        {"MONEY", ValueKind::Money},      {"SMALLMONEY", ValueKind::Money},   {"DECIMAL", ValueKind::Decimal},
        {"NUMERIC", ValueKind::Decimal},  {"FLOAT", ValueKind::Float},        {"REAL", ValueKind::Float},
        {"DOUBLE", ValueKind::Float},     {"VARCHAR", ValueKind::Text},       {"NVARCHAR", ValueKind::Text},
        {"CHAR", ValueKind::Text},        {"NCHAR", ValueKind::Text},         {"TEXT", ValueKind::Text},
        {"NTEXT", ValueKind::Text},       {"DATETIME", ValueKind::DateTime},  {"SMALLDATETIME", ValueKind::DateTime},
        {"DATE", ValueKind::DateTime},    {"DATETIME2", ValueKind::DateTime}, {"IMAGE", ValueKind::Binary},
        {"VARBINARY", ValueKind::Binary}, {"BINARY", ValueKind::Binary},      {"BLOB", ValueKind::Binary},
    };
    return kinds.value(t, ValueKind::Unknown);
}

ColumnType parseDeclaredType(const QString &declared)
{
    static const QRegularExpression re(R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*?)\s*(?:\(\s*(\w+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)");
    ColumnType t;
    const auto m = re.match(declared);
    if (!m.hasMatch()) {
        t.typeName = declared.trimmed().toUpper();
        t.kind = kindOfType(t.typeName);
        return t;
    }
    t.typeName = m.captured(1).toUpper();
    t.kind = kindOfType(t.typeName);
    const QString first = m.captured(2);
    const int n = first.compare("max", Qt::CaseInsensitive) == 0 ? 0 : first.toInt();
    if (t.kind == ValueKind::Decimal) {
        t.precision = n;
        t.scale = m.captured(3).toInt();
    } else if (t.kind == ValueKind::Text || t.kind == ValueKind::Binary) {
        t.size = n;
    }
    if (t.kind == ValueKind::Money)
        t.scale = 4;
    return t;
}

const ColumnType *SqlCatalog::Table::column(const QString &n) const
{
    for (const ColumnType &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void SqlCatalog::addTable(const Table &table)
{
    m_tables.insert(table.name.toLower(), table);
    m_byExactName.clear();
    for (const ColumnType &c : table.columns) {
        const QString key = c.name.toLower();
        auto it = m_anyColumn.find(key);
        if (it == m_anyColumn.end())
            m_anyColumn.insert(key, c);
        else if (it->kind != c.kind)
            it->kind = ValueKind::Unknown;
    }
}

const SqlCatalog::Table *SqlCatalog::table(const QString &name) const
{
    const auto known = m_byExactName.constFind(name);
    if (known != m_byExactName.constEnd())
        return known.value();
    auto it = m_tables.constFind(name.toLower());
    const Table *t = it == m_tables.constEnd() ? nullptr : &it.value();
    if (m_byExactName.size() < 10000)
        m_byExactName.insert(name, t);
    return t;
}

QStringList SqlCatalog::tableNames() const
{
    QStringList names;
    for (const Table &t : m_tables)
        names << t.name;
    names.sort(Qt::CaseInsensitive);
    return names;
}

const ColumnType *SqlCatalog::findColumn(const QString &column, const QStringList &tables) const
{
    for (const QString &t : tables)
        if (const Table *tab = table(t))
            if (const ColumnType *c = tab->column(column))
                return c;
    auto it = m_anyColumn.constFind(column.toLower());
    return it == m_anyColumn.constEnd() ? nullptr : &it.value();
}

} // namespace sql
