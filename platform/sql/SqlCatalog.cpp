// Declared column types and the catalog of tables the dialect layer consults.
#include "SqlCatalog.h"

namespace sql {

// The lookup is exact, so the name must already be in upper case and without arguments; a name not
// in the table gives Unknown.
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

namespace {

// The white space and word characters of a declared type, ASCII only.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
}

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool isDigitChar(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The parts of "name", "name(n)" or "name(n, m)" with blanks around each:
// the name (words and spaces, from a letter or "_"), the first argument
// (word characters) and the second (digits). False when the text has
// another shape. Read by hand: a declared type is read for every column of
// the catalog and every column a new statement returns.
bool splitDeclared(QStringView text, QStringView *name, QStringView *first, QStringView *second)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && isBlank(text[i]))
            ++i;
    };
    skipBlanks();
    // An empty or blank text ends here, as does one that starts with a digit or a parenthesis.
    if (i >= n || !(text[i].unicode() == u'_' || (text[i].unicode() < 128 && text[i].isLetter())))
        return false;
    const qsizetype nameStart = i;
    while (i < n && (isWordChar(text[i]) || text[i] == u' '))
        ++i;
    // The loop above also takes spaces before "(", so they are cut off again: "decimal (18, 2)"
    // gives the name "decimal".
    qsizetype nameEnd = i;
    while (nameEnd > nameStart && text[nameEnd - 1] == u' ')
        --nameEnd;
    *name = text.mid(nameStart, nameEnd - nameStart);
    skipBlanks();
    if (i < n && text[i] == u'(') {
        ++i;
        skipBlanks();
        const qsizetype firstStart = i;
        while (i < n && isWordChar(text[i]))
            ++i;
        if (i == firstStart)
            return false;
        *first = text.mid(firstStart, i - firstStart);
        skipBlanks();
        if (i < n && text[i] == u',') {
            ++i;
            skipBlanks();
            const qsizetype secondStart = i;
            while (i < n && isDigitChar(text[i]))
                ++i;
            if (i == secondStart)
                return false;
            *second = text.mid(secondStart, i - secondStart);
            skipBlanks();
        }
        if (i >= n || text[i] != u')')
            return false;
        ++i;
        skipBlanks();
    }
    // Leftover text fails the whole match: "VARCHAR(10) X" is refused although its start fits.
    return i == n;
}

} // namespace

// Never fails: the kind decides which arguments are kept. "VARCHAR(60)" gives size 60, "decimal
// (18, 2)" precision 18 and scale 2, while "INT(4)" drops its 4. The column's name and its null
// and key flags are left for the caller to fill.
ColumnType parseDeclaredType(const QString &declared)
{
    ColumnType t;
    QStringView name, firstArgument, secondArgument;
    // The views may be partly set when the split fails, so they are not used here; the whole
    // trimmed text becomes the type name.
    if (!splitDeclared(declared, &name, &firstArgument, &secondArgument)) {
        t.typeName = declared.trimmed().toUpper();
        t.kind = kindOfType(t.typeName);
        return t;
    }
    t.typeName = name.toString().toUpper();
    t.kind = kindOfType(t.typeName);
    // A size of 0 stands for "max", for no argument and for one that is not a number.
    const int n = firstArgument.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0 ? 0 : firstArgument.toInt();
    if (t.kind == ValueKind::Decimal) {
        t.precision = n;
        t.scale = secondArgument.toInt();
    } else if (t.kind == ValueKind::Text || t.kind == ValueKind::Binary) {
        t.size = n;
    }
    if (t.kind == ValueKind::Money)
        t.scale = 4;
    return t;
}

// The pointer leads into `columns` and holds only while that vector is unchanged.
const ColumnType *SqlCatalog::Table::column(const QString &n) const
{
    for (const ColumnType &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Call clear() before reading a schema anew: the column index only gathers, and does not forget
// the columns of a table that is replaced.
void SqlCatalog::addTable(const Table &table)
{
    m_tables.insert(table.name.toLower(), table);
    // Inserting may move the stored tables and may make a remembered miss wrong, so both kinds of
    // entry are dropped.
    m_byExactName.clear();
    for (const ColumnType &c : table.columns) {
        const QString key = c.name.toLower();
        // The first table's type is kept and a conflict only blanks its kind: a name that is MONEY
        // in one table and INT in another becomes Unknown, and stays so whatever is added later.
        auto it = m_anyColumn.find(key);
        if (it == m_anyColumn.end())
            m_anyColumn.insert(key, c);
        else if (it->kind != c.kind)
            it->kind = ValueKind::Unknown;
    }
}

// Misses are remembered as null as well. The method is const but writes to the cache, so calls
// from several threads need a lock outside. The pointer holds until the next addTable() or
// clear().
const SqlCatalog::Table *SqlCatalog::table(const QString &name) const
{
    const auto known = m_byExactName.constFind(name);
    if (known != m_byExactName.constEnd())
        return known.value();
    auto it = m_tables.constFind(name.toLower());
    const Table *t = it == m_tables.constEnd() ? nullptr : &it.value();
    // Past this size new spellings are still answered, just not remembered, which bounds the
    // memory used by varied names.
    if (m_byExactName.size() < 10000)
        m_byExactName.insert(name, t);
    return t;
}

QStringList SqlCatalog::tableNames() const
{
    QStringList names;
    for (const Table &t : m_tables)
        names << t.name;
    // The hash has no stable order, so sorting makes the list repeatable.
    names.sort(Qt::CaseInsensitive);
    return names;
}

// The order of `tables` decides when several hold the column; names the catalog does not know are
// skipped.
const ColumnType *SqlCatalog::findColumn(const QString &column, const QStringList &tables) const
{
    for (const QString &t : tables)
        if (const Table *tab = table(t))
            if (const ColumnType *c = tab->column(column))
                return c;
    // This fallback can return a column whose kind is Unknown because tables disagree, so callers
    // must check the kind as well as null.
    auto it = m_anyColumn.constFind(column.toLower());
    return it == m_anyColumn.constEnd() ? nullptr : &it.value();
}

} // namespace sql
