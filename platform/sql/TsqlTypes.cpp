// Scopes of the SELECTs of a statement, and the types of expressions and of
// result columns read through them.
#include "TsqlTypes.h"

namespace sql {

namespace {

// "||" belongs here because the rewriter turns "+" between texts into it, and types may be read
// from tokens already rewritten.
bool isArithmeticOp(const Token &t)
{
    return t.isOp("+") || t.isOp("-") || t.isOp("*") || t.isOp("/") || t.isOp("%") || t.isOp("||");
}

bool endsCore(const Token &t)
{
    return t.isWord("UNION") || t.isWord("EXCEPT") || t.isWord("INTERSECT");
}

bool endsItems(const Token &t)
{
    return t.isWord("FROM") || t.isWord("WHERE") || t.isWord("GROUP") || t.isWord("HAVING") || t.isWord("ORDER")
           || t.isWord("LIMIT") || t.isWord("INTO") || endsCore(t);
}

bool endsFrom(const Token &t)
{
    return t.isWord("WHERE") || t.isWord("GROUP") || t.isWord("HAVING") || t.isWord("ORDER") || t.isWord("LIMIT")
           || endsCore(t);
}

bool isJoinWord(const Token &t)
{
    return t.isWord("JOIN") || t.isWord("INNER") || t.isWord("LEFT") || t.isWord("RIGHT") || t.isWord("OUTER")
           || t.isWord("FULL") || t.isWord("CROSS");
}

// Builds a type from scratch, so marks such as tableColumn, guessed or looseNumber are never
// carried over from an operand or a branch.
ExprType typed(ValueKind kind, const char *name, int scale = 0)
{
    ExprType e;
    e.type.kind = kind;
    e.type.typeName = QLatin1String(name);
    e.type.scale = scale;
    return e;
}

ExprType money()
{
    return typed(ValueKind::Money, "MONEY", 4);
}

// DECIMAL counts as money here: both are the exact kinds, and both make an arithmetic expression
// come out as MONEY in arithmeticType.
bool isMoney(ValueKind k)
{
    return k == ValueKind::Money || k == ValueKind::Decimal;
}

bool isNumber(ValueKind k)
{
    return k == ValueKind::Integer || k == ValueKind::Bit || isMoney(k) || k == ValueKind::Float;
}

// Names are in lower case because functionType lowers the name before looking it up; an entry with
// a capital would never match.
const QSet<QString> &textFunctions()
{
    static const QSet<QString> f = {"hv_left",
                                    "hv_right",
                                    "substr",
                                    "ltrim",
                                    "rtrim",
                                    "trim",
                                    "upper",
                                    "lower",
                                    "replace",
                                    "char",
                                    "inttodatestr",
                                    "sp_inttotimestr",
                                    "sp_minindextotimestr",
                                    "dayname",
                                    "datedayname",
                                    "quote",
                                    "printf",
                                    "space",
                                    "replicate",
                                    "strftime",
                                    "str",
                                    "format",
                                    "hex",
                                    "typeof"};
    return f;
}

const QSet<QString> &integerFunctions()
{
    static const QSet<QString> f = {"count",    "hv_len",  "length", "instr", "datedayno", "datediff",
                                    "datepart", "unicode", "ascii",  "sign",  "changes",   "hv_int"};
    return f;
}

// Functions whose value has the type of their first argument.
const QSet<QString> &firstArgumentFunctions()
{
    static const QSet<QString> f = {"ifnull", "isnull", "nullif", "round", "abs", "ceil", "ceiling",
                                    "floor",  "min",    "max",    "sum",   "avg", "total"};
    return f;
}

} // namespace

// One type for values that can appear in the same place: CASE results, COALESCE arguments, the
// branches of a UNION. Each kind present sets a flag, then the flags are tested from strongest to
// weakest: text, binary, date, float, money, decimal, loose number, integer, bit. INT with
// DECIMAL(10,2) and DECIMAL(8,4) gives DECIMAL(10,4), since precision and scale are each the
// largest seen.
ExprType combineBranches(const QVector<ExprType> &types)
{
    ExprType out;
    bool any = false, text = true, allSized = true, binary = false, dateTime = false, floats = false, loose = false;
    bool moneyAny = false, decimals = false, integers = false, bits = false;
    int size = 0, precision = 0, scale = 0;
    QString textName;
    for (const ExprType &t : types) {
        // NULL and untyped branches have no say, so THEN 1 ELSE NULL is INT.
        if (t.nullLiteral || t.type.kind == ValueKind::Unknown)
            continue;
        any = true;
        const ColumnType &c = t.type;
        switch (c.kind) {
        case ValueKind::Text:
            // A length is kept only if every text has one: VARCHAR(10) with VARCHAR(20) gives
            // VARCHAR(20), but one text of unknown length makes the result a plain VARCHAR. The
            // continue skips "text = false" below, which every other kind reaches.
            allSized &= c.size > 0;
            size = qMax(size, c.size);
            if (textName.isEmpty())
                textName = c.typeName;
            continue;
        case ValueKind::Binary:
            binary = true;
            break;
        case ValueKind::DateTime:
            dateTime = true;
            break;
        case ValueKind::Float:
            (t.looseNumber ? loose : floats) = true;
            break;
        case ValueKind::Money:
            moneyAny = true;
            break;
        case ValueKind::Decimal:
            decimals = true;
            precision = qMax(precision, c.precision);
            scale = qMax(scale, c.scale);
            break;
        case ValueKind::Integer:
            integers = true;
            break;
        case ValueKind::Bit:
            bits = true;
            break;
        case ValueKind::Unknown:
            break;
        }
        text = false;
    }
    // No branch had a type. The result is still a NULL literal if all branches were, which lets an
    // outer ISNULL look at its second argument; an empty list is merely unknown.
    if (!any) {
        out.nullLiteral = !types.isEmpty();
        for (const ExprType &t : types)
            out.nullLiteral &= t.nullLiteral;
        return out;
    }
    if (text) {
        out = typed(ValueKind::Text, "VARCHAR");
        if (!textName.isEmpty())
            out.type.typeName = textName;
        out.type.size = allSized ? size : 0;
        return out;
    }
    // Texts beside numbers: keep the texts as they are rather than lose them.
    if (size > 0 || !textName.isEmpty())
        return typed(ValueKind::Text, "VARCHAR");
    if (binary)
        return typed(ValueKind::Binary, "VARBINARY");
    if (dateTime)
        return typed(ValueKind::DateTime, "DATETIME");
    if (floats)
        return typed(ValueKind::Float, "FLOAT");
    if (moneyAny)
        return money();
    if (decimals) {
        out = typed(ValueKind::Decimal, "DECIMAL", scale);
        out.type.precision = precision;
        return out;
    }
    // Reached only when no exact or true float type was present, so a literal like 0.0 never turns
    // a MONEY or DECIMAL branch into FLOAT. Beside an INT or BIT the result is FLOAT and no longer
    // loose; literals alone stay loose, so that an enclosing CASE can still give way to an exact
    // type.
    if (loose) {
        out = typed(ValueKind::Float, "FLOAT");
        out.looseNumber = !integers && !bits;
        return out;
    }
    if (integers)
        return typed(ValueKind::Integer, "INT");
    return bits ? typed(ValueKind::Bit, "BIT") : out;
}

TsqlTypes::TsqlTypes(const Tokens &tokens, const SqlCatalog &catalog, const QStringList &tables,
                     const QHash<QString, QString> &aliases)
    : m_t(tokens), m_catalog(catalog), m_tables(tables), m_aliases(aliases)
{
    // The other methods rely on the SELECT structure found here, so it is read before any type is
    // asked for.
    findCores();
}

TsqlTypes::~TsqlTypes() = default;

int TsqlTypes::closing(int open) const
{
    return closingParen(m_t, open);
}

int TsqlTypes::topLevelComma(int from, int end) const
{
    return sql::topLevelComma(m_t, from, end);
}

// One pass: which SELECT holds each token, the branches of each compound
// select and the clauses of each SELECT.
void TsqlTypes::findCores()
{
    const int n = int(m_t.size());
    // For each token, the index of the SELECT keyword it belongs to, or -1 outside any SELECT, as
    // in the SET list of an UPDATE. That index is also the key of the SELECT in m_cores.
    m_coreOf.fill(-1, n);
    // An open SELECT: the parenthesis depth it stands at and the index of its keyword. In "SELECT
    // a FROM (SELECT b UNION SELECT c) x" the SELECT at token 4 is pushed at depth 1 with parent
    // 0. The one at token 7 finds a frame of its own depth, so it becomes the next branch of 4,
    // takes the same parent 0 and replaces 4 in the frame.
    struct Frame
    {
        int depth;
        int core;
    };
    QVector<Frame> stack;
    int depth = 0;
    for (int i = 0; i < n; ++i) {
        const Token &t = m_t[i];
        if (t.type == TokenType::LParen) {
            m_coreOf[i] = stack.isEmpty() ? -1 : stack.last().core;
            ++depth;
            continue;
        }
        if (t.type == TokenType::RParen) {
            --depth;
            // Ends the SELECTs opened inside this pair. The ")" itself is then assigned to the
            // surrounding SELECT, as its "(" was.
            while (!stack.isEmpty() && stack.last().depth > depth)
                stack.removeLast();
        } else if (t.isWord("SELECT")) {
            Core core;
            core.select = i;
            if (!stack.isEmpty() && stack.last().depth == depth) {
                Core &previous = m_cores[stack.last().core];
                previous.nextBranch = i;
                core.parent = previous.parent;
                stack.last().core = i;
            } else {
                core.parent = stack.isEmpty() ? -1 : stack.last().core;
                stack.append({depth, i});
            }
            m_cores.insert(i, core);
        }
        m_coreOf[i] = stack.isEmpty() ? -1 : stack.last().core;
    }
    // The clause bounds are found once all SELECTs are known. Ranges are half open, and nested
    // parentheses are stepped over, so a FROM inside a subquery does not end the outer select
    // list.
    for (Core &c : m_cores) {
        int i = c.select + 1;
        if (i < n && (m_t[i].isWord("DISTINCT") || m_t[i].isWord("ALL")))
            ++i;
        // TOP and its count are not part of the first item: for "TOP (10) PERCENT a" the items
        // start at "a", for "TOP 5 a" too.
        if (i < n && m_t[i].isWord("TOP")) {
            ++i;
            i = i < n && m_t[i].type == TokenType::LParen ? closing(i) + 1 : i + 1;
            if (i < n && m_t[i].isWord("PERCENT"))
                ++i;
        }
        c.itemsFrom = i;
        // A depth below zero means the ")" that closes the subquery this SELECT stands in; the
        // list ends there even without a further clause.
        int d = 0;
        for (; i < n; ++i) {
            if (m_t[i].type == TokenType::LParen)
                ++d;
            else if (m_t[i].type == TokenType::RParen && --d < 0)
                break;
            else if (d == 0 && endsItems(m_t[i]))
                break;
        }
        c.itemsTo = i;
        if (i >= n || !m_t[i].isWord("FROM"))
            continue;
        // Set only when a FROM follows the items; readSources takes a negative value to mean that
        // there are no sources.
        c.from = i + 1;
        for (d = 0, ++i; i < n; ++i) {
            if (m_t[i].type == TokenType::LParen)
                ++d;
            else if (m_t[i].type == TokenType::RParen && --d < 0)
                break;
            else if (d == 0 && endsFrom(m_t[i]))
                break;
        }
        c.fromTo = i;
    }
}

const TsqlTypes::Core *TsqlTypes::coreOf(int i) const
{
    if (i < 0 || i >= m_coreOf.size() || m_coreOf[i] < 0)
        return nullptr;
    const auto it = m_cores.constFind(m_coreOf[i]);
    return it == m_cores.constEnd() ? nullptr : &it.value();
}

// Looks up the columns of a catalog table once per name, whatever its case. An unknown table is
// remembered as well, as a null shape, which means "columns not known" and not "no columns".
std::shared_ptr<TsqlTypes::Shape> TsqlTypes::tableShape(const QString &table) const
{
    const QString key = table.toLower();
    if (const auto it = m_tableShapes.constFind(key); it != m_tableShapes.constEnd())
        return it.value();
    std::shared_ptr<Shape> shape;
    if (const SqlCatalog::Table *t = m_catalog.table(table)) {
        shape = std::make_shared<Shape>();
        for (const ColumnType &c : t->columns) {
            ExprType e;
            e.type = c;
            e.tableColumn = true;
            shape->columns.append({c.name, e});
        }
        shape->placed = int(shape->columns.size());
    }
    m_tableShapes.insert(key, shape);
    return shape;
}

// The table factors of a FROM clause: tables and derived tables with their
// names, in order, nested joins included; ON conditions are stepped over.
QVector<TsqlTypes::Source> TsqlTypes::readSources(const Core &c) const
{
    QVector<Source> sources;
    if (c.from < 0)
        return sources;
    // Reads an optional AS and a name, moving *j only past what it used. A keyword is not taken as
    // an alias, so in "a JOIN b" the JOIN is left for the main loop.
    auto aliasAt = [&](int *j) {
        if (*j < c.fromTo && m_t[*j].isWord("AS"))
            ++*j;
        if (*j < c.fromTo && m_t[*j].isName() && !m_t[*j].keyword)
            return m_t[(*j)++].text;
        return QString();
    };
    // True while a table is expected, at the start and after each JOIN or comma. In that state an
    // opening parenthesis that does not start a SELECT is stepped over, which is how the tables of
    // "(a JOIN b ON ...)" are reached.
    bool factor = true;
    for (int i = c.from; i < c.fromTo;) {
        const Token &t = m_t[i];
        if (factor) {
            // A derived table takes its columns from its own SELECT, and reading goes on behind
            // its ")", so its inner tables are not added to this scope.
            if (t.type == TokenType::LParen && i + 1 < c.fromTo && m_t[i + 1].isWord("SELECT")) {
                int j = closing(i) + 1;
                Source s;
                s.name = aliasAt(&j);
                s.shape = queryShape(i + 1);
                sources.append(s);
                factor = false;
                i = j;
            } else if (t.isName() && !t.keyword) {
                // The table name is a single token, so schema prefixes have to be gone by now.
                // Without an alias the table is known by its own name.
                int j = i + 1;
                Source s;
                s.table = t.text;
                s.name = aliasAt(&j);
                if (s.name.isEmpty())
                    s.name = t.text;
                s.shape = tableShape(t.text);
                sources.append(s);
                factor = false;
                i = j;
            } else {
                ++i;
            }
            continue;
        }
        if (t.isWord("JOIN") || t.type == TokenType::Comma) {
            factor = true;
            ++i;
        } else if (t.isWord("ON")) {
            // Stops before the next join word or comma, or at the ")" that closes a nested join,
            // and leaves that token to the main loop. Depth is counted because a comma between
            // function arguments would otherwise announce a new table.
            int d = 0, k = i + 1;
            for (; k < c.fromTo; ++k) {
                if (m_t[k].type == TokenType::LParen)
                    ++d;
                else if (m_t[k].type == TokenType::RParen && --d < 0)
                    break;
                else if (d == 0 && (isJoinWord(m_t[k]) || m_t[k].type == TokenType::Comma))
                    break;
            }
            i = k;
        } else {
            ++i;
        }
    }
    return sources;
}

// Sources of one SELECT, read on first use. Reading them can lead back here: typing a derived
// table's columns may look for a name in the SELECT around it, whose sources are just being read.
// That inner request gets an empty list instead of recursing without end.
const QVector<TsqlTypes::Source> &TsqlTypes::scope(int core) const
{
    static const QVector<Source> none;
    if (const auto it = m_scopes.constFind(core); it != m_scopes.constEnd())
        return it.value();
    const auto c = m_cores.constFind(core);
    if (c == m_cores.constEnd() || m_readingScopes.contains(core))
        return none;
    m_readingScopes.insert(core);
    QVector<Source> sources = readSources(c.value());
    m_readingScopes.remove(core);
    return m_scopes.insert(core, sources).value();
}

// Searches the given SELECT first, then the ones around it through parent; a core of -1 finds
// nothing. A qualifier is settled by the first scope that has a source of that name, even if the
// column is missing there. An unqualified name goes outward only past scopes without sources;
// otherwise lookup falls back on the catalog.
const TsqlTypes::Column *TsqlTypes::resolve(int core, const QString &qualifier, const QString &name,
                                            bool *ofTable) const
{
    for (int c = core; c >= 0; c = m_cores.value(c).parent) {
        const QVector<Source> &sources = scope(c);
        const Source *named = nullptr;
        for (const Source &s : sources) {
            if (!qualifier.isEmpty() && s.name.compare(qualifier, Qt::CaseInsensitive) != 0)
                continue;
            named = &s;
            if (!s.shape)
                continue;
            for (const Column &col : s.shape->columns) {
                if (col.name.compare(name, Qt::CaseInsensitive) == 0) {
                    *ofTable = !s.table.isEmpty();
                    return &col;
                }
            }
        }
        if (named)
            return nullptr; // the qualifier is known here: no other scope has it
    }
    return nullptr;
}

// Resolves the column name at i through the scopes, then by guessing from the catalog. *next tells
// how far the name reaches: i + 3 for "a.b", i + 1 for "b", and i itself when no column name
// stands there. It moves on even if the column is not found, so callers can step over it.
const ColumnType *TsqlTypes::lookup(int i, int *next, bool *ofTable, bool *guessed) const
{
    *next = i;
    *ofTable = *guessed = false;
    if (i >= m_t.size() || !m_t[i].isName() || m_t[i].keyword)
        return nullptr;
    QString qualifier, name;
    if (i + 2 < m_t.size() && m_t[i + 1].type == TokenType::Dot && m_t[i + 2].isName()) {
        qualifier = m_t[i].text;
        name = m_t[i + 2].text;
        *next = i + 3;
    } else {
        // A name before "(" is a function, and one before a dot with no name after it, as in
        // "a.*", is a star; neither is a column.
        if (i + 1 < m_t.size() && (m_t[i + 1].type == TokenType::LParen || m_t[i + 1].type == TokenType::Dot))
            return nullptr;
        name = m_t[i].text;
        *next = i + 1;
    }
    const Core *core = coreOf(i);
    // A column counts as a table's own only when it is read straight from a table; the same column
    // seen through a derived table does not.
    if (const Column *c = resolve(core ? core->select : -1, qualifier, name, ofTable)) {
        *ofTable = *ofTable && c->type.tableColumn;
        return &c->type.type;
    }
    *guessed = true;
    // The fallback ignores scopes: a qualifier is looked up among the aliases of the whole
    // statement or taken as a table name, and a bare name is sought in all tables the statement
    // names. This is also how columns outside any SELECT get their type.
    if (!qualifier.isEmpty()) {
        const SqlCatalog::Table *t = m_catalog.table(m_aliases.value(qualifier.toLower(), qualifier));
        return t ? t->column(name) : nullptr;
    }
    return m_catalog.findColumn(name, m_tables);
}

ExprType TsqlTypes::columnType(int i, int *next) const
{
    bool ofTable = false, guessed = false;
    const ColumnType *c = lookup(i, next, &ofTable, &guessed);
    ExprType e;
    if (c) {
        e.type = *c;
        e.tableColumn = ofTable;
        e.guessed = guessed;
    }
    return e;
}

// Unlike columnType, this gives null for a column of unknown kind and does not tell whether the
// type was guessed.
const ColumnType *TsqlTypes::columnAt(int i, int *next) const
{
    bool ofTable = false, guessed = false;
    const ColumnType *c = lookup(i, next, &ofTable, &guessed);
    return c && c->kind != ValueKind::Unknown ? c : nullptr;
}

// Looks at each token of the range, including those in subqueries, where every name is resolved
// from the SELECT it stands in.
bool TsqlTypes::mentionsMoney(int from, int to) const
{
    for (int i = from; i < to; ++i) {
        if (m_t[i].isWord("hv_money_sum") || m_t[i].isWord("hv_money_total") || m_t[i].isWord("hv_money_avg"))
            return true;
        int next = i;
        const ColumnType *c = columnAt(i, &next);
        if (c && isMoney(c->kind))
            return true;
        // Jumps over the rest of a qualified name; otherwise the "b" of "a.b" would be looked up
        // again as a bare name and could match another table's column.
        if (next > i + 1)
            i = next - 1;
    }
    return false;
}

// Type of the expression in [from, to). Forms that fill the whole range are tried first: subquery,
// literal, CASE, function call, column. What remains is split at its operators by arithmeticType,
// which calls back here for each operand. A default ExprType means that the type is unknown.
ExprType TsqlTypes::typeOf(int from, int to) const
{
    // Strips parentheses only if the first pair encloses everything: "((a))" becomes "a", but in
    // "(a) + (b)" the first pair closes early and stays.
    while (from < to && m_t[from].type == TokenType::LParen && closing(from) == to - 1) {
        if (from + 1 < to && m_t[from + 1].isWord("SELECT")) {
            const auto shape = queryShape(from + 1);
            if (!shape || shape->columns.isEmpty())
                return {};
            // A scalar subquery has the type of its only or first column, but its value is an
            // expression, so it no longer counts as a table column.
            ExprType e = shape->columns.first().type;
            e.tableColumn = false;
            return e;
        }
        ++from;
        --to;
    }
    if (from >= to)
        return {};
    const Token &first = m_t[from];
    if (to - from == 1) {
        switch (first.type) {
        case TokenType::String:
            return typed(ValueKind::Text, "VARCHAR");
        case TokenType::Number: {
            // Must be tested before the float check, because hex digits may include an "e", as in
            // 0x1E.
            if (first.text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                return typed(ValueKind::Binary, "VARBINARY");
            if (first.text.contains(u'.') || first.text.contains(u'e') || first.text.contains(u'E')) {
                ExprType e = typed(ValueKind::Float, "FLOAT");
                // A literal such as 1.5 does not insist on being FLOAT: beside MONEY or DECIMAL,
                // combineBranches picks the exact type.
                e.looseNumber = true;
                return e;
            }
            return typed(ValueKind::Integer, "INT");
        }
        case TokenType::Word:
            if (first.isWord("NULL")) {
                ExprType e;
                e.nullLiteral = true;
                return e;
            }
            break;
        default:
            break;
        }
    }
    if (first.isWord("CASE")) {
        // Finds the END that matches the first CASE, counting nested ones. If more follows it, as
        // in "CASE ... END + 1", the range is not one CASE and is left to the arithmetic reading.
        int depth = 0, d = 0, k = from;
        for (; k < to; ++k) {
            if (m_t[k].type == TokenType::LParen)
                ++d;
            else if (m_t[k].type == TokenType::RParen)
                --d;
            else if (d == 0 && m_t[k].isWord("CASE"))
                ++depth;
            else if (d == 0 && m_t[k].isWord("END") && --depth == 0)
                break;
        }
        if (k == to - 1)
            return caseType(from, to);
    }
    if (first.type == TokenType::Word && from + 1 < to && m_t[from + 1].type == TokenType::LParen
        && closing(from + 1) == to - 1)
        return functionType(from, to);
    // A name that fills the range is final, even with an unknown type; for "a.b + 1" next stops
    // before "+" and the reading goes on.
    int next = from;
    const ExprType column = columnType(from, &next);
    if (next == to)
        return column;
    bool arithmetic = false;
    const ExprType e = arithmeticType(from, to, &arithmetic);
    return arithmetic ? e : ExprType();
}

// Collects the types of the THEN and ELSE results of the outermost CASE; words at a deeper CASE
// level or in parentheses are passed over, and typeOf reads a nested CASE when it types the result
// holding it.
ExprType TsqlTypes::caseType(int from, int to) const
{
    QVector<ExprType> results;
    int d = 0, depth = 0, start = -1;
    for (int k = from; k < to; ++k) {
        const Token &t = m_t[k];
        if (t.type == TokenType::LParen) {
            ++d;
            continue;
        }
        if (t.type == TokenType::RParen) {
            --d;
            continue;
        }
        if (d != 0)
            continue;
        if (t.isWord("CASE")) {
            ++depth;
            continue;
        }
        const bool end = t.isWord("END");
        // Closing the open result must come before opening the next, since ELSE does both. For
        // "CASE WHEN a THEN 1 ELSE 2 END", THEN at token 3 sets start to 4, ELSE at 5 types [4, 5)
        // and sets start to 6, and END at 7 types [6, 7).
        if (depth == 1 && (t.isWord("WHEN") || t.isWord("ELSE") || end) && start >= 0) {
            results.append(typeOf(start, k));
            start = -1;
        }
        if (depth == 1 && (t.isWord("THEN") || t.isWord("ELSE")))
            start = k + 1;
        if (end)
            --depth;
    }
    return combineBranches(results);
}

// Expects exactly "name ( ... )", which typeOf has checked: the arguments run from from + 2 up to
// the last ")". A leading DISTINCT or ALL is skipped, so SUM(DISTINCT x) is typed by x.
ExprType TsqlTypes::functionType(int from, int to) const
{
    const QString name = m_t[from].text.toLower();
    int argFrom = from + 2;
    const int argsTo = to - 1;
    if (argFrom < argsTo && (m_t[argFrom].isWord("DISTINCT") || m_t[argFrom].isWord("ALL")))
        ++argFrom;
    // Argument n, counted from 0. topLevelComma gives argsTo when no comma is left, so stepping
    // past the last argument goes beyond the range and yields an unknown type.
    auto argument = [&](int n) {
        int a = argFrom;
        for (int k = 0; k < n && a < argsTo; ++k)
            a = topLevelComma(a, argsTo) + 1;
        return a < argsTo ? typeOf(a, topLevelComma(a, argsTo)) : ExprType();
    };
    if (name == QLatin1String("cast")) {
        int d = 0;
        for (int k = argFrom; k < argsTo; ++k) {
            // Only the AS at the top level belongs to this CAST; in CAST(CAST(a AS INT) AS MONEY)
            // the inner one is at depth 1.
            if (m_t[k].type == TokenType::LParen)
                ++d;
            else if (m_t[k].type == TokenType::RParen)
                --d;
            else if (d == 0 && m_t[k].isWord("AS")) {
                QString declared;
                // Joins the tokens of the type again, with a space after each word so that a type
                // name of several words does not run together.
                for (int j = k + 1; j < argsTo; ++j)
                    declared += m_t[j].text + (m_t[j].type == TokenType::Word ? QStringLiteral(" ") : QString());
                ExprType e;
                e.type = parseDeclaredType(declared);
                if (e.type.kind == ValueKind::Money)
                    e.type.scale = 4;
                return e;
            }
        }
        return {};
    }
    if (textFunctions().contains(name))
        return typed(ValueKind::Text, "VARCHAR");
    if (integerFunctions().contains(name))
        return typed(ValueKind::Integer, "INT");
    if (name == QLatin1String("getdate") || name == QLatin1String("dateadd") || name == QLatin1String("hv_datetime"))
        return typed(ValueKind::DateTime, "DATETIME");
    if (name == QLatin1String("hv_bit"))
        return typed(ValueKind::Bit, "BIT");
    if (name == QLatin1String("coalesce")) {
        QVector<ExprType> args;
        for (int a = argFrom; a < argsTo;) {
            const int e = topLevelComma(a, argsTo);
            args.append(typeOf(a, e));
            a = e + 1;
        }
        return combineBranches(args);
    }
    if (name.startsWith(QLatin1String("hv_money"))) {
        // The money functions keep the precision and scale of a DECIMAL argument; anything else,
        // an unknown type included, gives MONEY.
        ExprType e = argument(0);
        if (e.type.kind != ValueKind::Decimal)
            return money();
        e.tableColumn = e.guessed = e.nullLiteral = false;
        return e;
    }
    if (firstArgumentFunctions().contains(name)) {
        ExprType e = argument(0);
        // ISNULL(NULL, 0) has nothing to learn from its first argument, so the second decides and
        // the result is INT.
        if ((name == QLatin1String("ifnull") || name == QLatin1String("isnull"))
            && (e.nullLiteral || e.type.kind == ValueKind::Unknown))
            e = argument(1);
        // The result of a function is a computed value, not the column it was given. With the
        // marks cleared, resultColumnTypes reports a type for MAX(x) where it leaves plain x
        // blank.
        e.tableColumn = e.guessed = e.nullLiteral = false;
        return e;
    }
    return {};
}

// Splits the range at operators outside parentheses and CASE, and derives one type from the
// operands. *isArithmetic is set only when an operator was found; the caller must start it at
// false and ignore the result if it stays so.
ExprType TsqlTypes::arithmeticType(int from, int to, bool *isArithmetic) const
{
    QVector<ExprType> operands;
    bool concat = false;
    int d = 0, cases = 0, start = from;
    // An empty operand is left out: in "-a" nothing stands before the sign, and the type is that
    // of "a" alone.
    auto take = [&](int a, int b) {
        if (a < b)
            operands.append(typeOf(a, b));
    };
    for (int i = from; i < to; ++i) {
        const Token &t = m_t[i];
        if (t.type == TokenType::LParen)
            ++d;
        else if (t.type == TokenType::RParen)
            --d;
        else if (d == 0 && t.isWord("CASE"))
            ++cases;
        else if (d == 0 && t.isWord("END"))
            --cases;
        else if (d == 0 && cases == 0 && isArithmeticOp(t)) {
            concat |= t.isOp("||");
            take(start, i);
            start = i + 1;
        } else if (d == 0 && cases == 0 && (t.keyword || t.type == TokenType::Operator || t.type == TokenType::Comma)) {
            return {}; // a comparison, a condition or a list: no arithmetic
        }
    }
    if (start == from)
        return {};
    take(start, to);
    *isArithmetic = true;
    if (concat)
        return typed(ValueKind::Text, "VARCHAR");
    bool text = false, number = false, unknown = false, moneyAny = false, floats = false, dateTime = false;
    for (const ExprType &e : operands) {
        const ValueKind k = e.type.kind;
        text |= k == ValueKind::Text;
        number |= isNumber(k);
        moneyAny |= isMoney(k);
        floats |= k == ValueKind::Float;
        dateTime |= k == ValueKind::DateTime;
        unknown |= k == ValueKind::Unknown;
    }
    // Text decides first, and mixed with a number it gives no type. After that one unknown operand
    // makes the whole unknown, money outranks float and float outranks integer: a MONEY column
    // times 1.5 is MONEY, an INT column times 1.5 is FLOAT.
    if (text)
        return number ? ExprType() : typed(ValueKind::Text, "VARCHAR");
    if (unknown || dateTime)
        return {}; // the engine keeps no date arithmetic: its values tell
    if (moneyAny)
        return money();
    if (floats)
        return typed(ValueKind::Float, "FLOAT");
    return typed(ValueKind::Integer, "INT");
}

// Adds the columns that "*" or "x.*" stands for, in the order of the sources; three tokens mean
// the qualified form. False tells the caller that the columns of some source are not fully known,
// though those of the other sources are still added.
bool TsqlTypes::expandStar(int core, int from, int to, Shape *into) const
{
    QString qualifier;
    if (to - from == 3)
        qualifier = m_t[from].text;
    bool complete = true;
    for (const Source &s : scope(core)) {
        if (!qualifier.isEmpty() && s.name.compare(qualifier, Qt::CaseInsensitive) != 0)
            continue;
        if (!s.shape) {
            complete = false;
            continue;
        }
        complete &= s.shape->placed == s.shape->columns.size();
        // Copies each column on purpose: the shape is cached and shared, and the mark changed here
        // must not reach it.
        for (Column c : s.shape->columns) {
            c.type.tableColumn = c.type.tableColumn && !s.table.isEmpty();
            into->columns.append(c);
        }
    }
    return complete;
}

// Where the expression of a select item ends and its alias begins: before AS in "a AS b", before
// the last name in "a b". A name after a dot or an operator belongs to the expression, so "t.b"
// and "a + b" have no alias.
int TsqlTypes::itemExpressionEnd(const Tokens &t, int from, int to)
{
    if (to - from >= 2 && t[to - 2].isWord("AS"))
        return to - 2;
    if (to - from >= 2 && t[to - 1].isName() && !t[to - 1].keyword && t[to - 2].type != TokenType::Dot
        && t[to - 2].type != TokenType::Operator)
        return to - 1;
    return to;
}

std::shared_ptr<TsqlTypes::Shape> TsqlTypes::coreShape(int select) const
{
    const auto it = m_cores.constFind(select);
    if (it == m_cores.constEnd())
        return nullptr;
    const Core &c = it.value();
    auto shape = std::make_shared<Shape>();
    bool placed = true;
    for (int a = c.itemsFrom; a < c.itemsTo;) {
        const int b = topLevelComma(a, c.itemsTo);
        const bool star =
            (b == a + 1 && m_t[a].isOp("*"))
            || (b == a + 3 && m_t[a].isName() && m_t[a + 1].type == TokenType::Dot && m_t[a + 2].isOp("*"));
        if (star) {
            if (!expandStar(c.select, a, b, shape.get()) && placed) {
                placed = false;
                shape->placed = int(shape->columns.size());
            }
        } else if (a < b) {
            // The column is named by its alias, else by its last token if that is a name, so "t.b"
            // is called "b"; otherwise the text of the expression serves as its name.
            const int e = itemExpressionEnd(m_t, a, b);
            Column col;
            col.type = typeOf(a, e);
            if (e < b)
                col.name = m_t[b - 1].text;
            else if (m_t[b - 1].isName())
                col.name = m_t[b - 1].text;
            else
                col.name = render(m_t, a, b).trimmed();
            shape->columns.append(col);
        }
        a = b + 1;
    }
    if (placed)
        shape->placed = int(shape->columns.size());
    return shape;
}

// Columns of a whole query, given its first SELECT; coreShape reads one branch only. The result is
// cached, and a request for a shape that is still being read gets null, which ends the recursion
// of a query that leads back to itself.
std::shared_ptr<TsqlTypes::Shape> TsqlTypes::queryShape(int select) const
{
    if (const auto it = m_shapes.constFind(select); it != m_shapes.constEnd())
        return it.value();
    if (m_readingShapes.contains(select))
        return nullptr;
    m_readingShapes.insert(select);
    std::shared_ptr<Shape> shape = coreShape(select);
    int branch = m_cores.value(select).nextBranch;
    if (shape && branch >= 0) {
        QVector<std::shared_ptr<Shape>> branches{shape};
        for (; branch >= 0; branch = m_cores.value(branch).nextBranch)
            branches.append(coreShape(branch));
        auto combined = std::make_shared<Shape>();
        combined->placed = shape->placed;
        for (int i = 0; i < shape->columns.size(); ++i) {
            QVector<ExprType> types;
            for (const auto &b : branches) {
                // placed is never more than the number of columns, so this also keeps the index
                // below in range when a branch has fewer columns than the first.
                if (!b || i >= b->placed)
                    continue;
                types.append(b->columns[i].type);
            }
            // Names come from the first branch, types from all of them: INT in one and MONEY in
            // the other gives a MONEY column.
            Column col = shape->columns[i];
            col.type = combineBranches(types);
            combined->columns.append(col);
        }
        shape = combined;
    }
    m_readingShapes.remove(select);
    m_shapes.insert(select, shape);
    return shape;
}

// Declared types for the computed columns of a SELECT. SQLite itself gives a declared type for a
// plain table column but none for an expression, so the entry stays empty for table columns, as it
// does for guessed or unknown types. If every entry would be empty, so is the list.
QVector<QString> TsqlTypes::resultColumnTypes() const
{
    QVector<QString> types;
    if (m_t.isEmpty() || !m_t[0].isWord("SELECT"))
        return types;
    const auto shape = queryShape(0);
    if (!shape || shape->placed != shape->columns.size())
        return types; // a "*" of a table the catalog does not know: no position is certain
    bool any = false;
    for (int i = 0; i < shape->columns.size(); ++i) {
        const ExprType &e = shape->columns[i].type;
        QString type;
        if (!e.tableColumn && !e.guessed && e.type.kind != ValueKind::Unknown)
            type = declaredText(e.type);
        any |= !type.isEmpty();
        types.append(type);
    }
    return any ? types : QVector<QString>();
}

// The type's own name is preferred; the kind supplies one only when that is missing, and an
// unknown kind without a name gives an empty text.
QString TsqlTypes::declaredText(const ColumnType &t)
{
    QString name = t.typeName;
    if (name.isEmpty()) {
        switch (t.kind) {
        case ValueKind::Integer:
            name = QStringLiteral("INT");
            break;
        case ValueKind::Bit:
            name = QStringLiteral("BIT");
            break;
        case ValueKind::Money:
            name = QStringLiteral("MONEY");
            break;
        case ValueKind::Decimal:
            name = QStringLiteral("DECIMAL");
            break;
        case ValueKind::Float:
            name = QStringLiteral("FLOAT");
            break;
        case ValueKind::Text:
            name = QStringLiteral("VARCHAR");
            break;
        case ValueKind::DateTime:
            name = QStringLiteral("DATETIME");
            break;
        case ValueKind::Binary:
            name = QStringLiteral("VARBINARY");
            break;
        case ValueKind::Unknown:
            return {};
        }
    }
    // DECIMAL is written with both numbers every time, using 38, the largest precision T-SQL
    // allows, when none is known: scale 2 alone gives DECIMAL(38,2). Text and binary types without
    // a length are written as the bare name.
    if (t.kind == ValueKind::Decimal)
        return QStringLiteral("%1(%2,%3)").arg(name).arg(t.precision > 0 ? t.precision : 38).arg(t.scale);
    if ((t.kind == ValueKind::Text || t.kind == ValueKind::Binary) && t.size > 0)
        return QStringLiteral("%1(%2)").arg(name).arg(t.size);
    return name;
}

} // namespace sql
