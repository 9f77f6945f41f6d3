// The token rewriter for queries and data statements of the T-SQL dialect.
#include "TsqlRewriter.h"

#include "SqlValues.h"
#include "TsqlTypes.h"

#include <QSet>
#include <algorithm>

namespace sql {

namespace {

// Covers the symbol operators alone; BETWEEN and IN are words, and rewriteDateComparisons tests
// for them itself.
bool isComparison(const Token &t)
{
    // The type is tested before the text, so a string literal whose text is "=" is not taken for
    // an operator.
    if (t.type != TokenType::Operator)
        return false;
    static const QSet<QString> ops = {"=", "<", ">", "<=", ">=", "<>", "!=", "!<", "!>", "=="};
    return ops.contains(t.text);
}

// These bind tighter than + and -, so operandStart and operandEnd walk across them and stop at the
// additive ones.
bool isMulOp(const Token &t)
{
    return t.isOp("*") || t.isOp("/") || t.isOp("%");
}

// "||" counts as additive because rewriteConcatenation has already turned some "+" into it when
// the comparison passes widen their sides.
bool isAddOp(const Token &t)
{
    return t.isOp("+") || t.isOp("-") || t.isOp("||");
}

} // namespace

TsqlRewriter::TsqlRewriter(const Tokens &tokens, const SqlCatalog &catalog) : m_t(tokens), m_catalog(catalog) {}

// Built anew from the present tokens, tables and aliases at each call. Its answers are asked for
// by token position, so a pass that moves tokens needs a new one afterwards.
TsqlTypes TsqlRewriter::types() const
{
    return TsqlTypes(m_t, m_catalog, m_tables, m_aliases);
}

// For a "(" left open the answer is the last token, so closing(i) + 1 goes no further than the
// size of the list.
int TsqlRewriter::closing(int open) const
{
    return closingParen(m_t, open);
}

// Callers take an answer at or past `end` to mean that there is no further comma, and so use it
// directly as the end of the last item.
int TsqlRewriter::topLevelComma(int from, int end) const
{
    return sql::topLevelComma(m_t, from, end);
}

// The range test lets callers ask about a neighbour such as i - 1 or j without checking the bounds
// first.
bool TsqlRewriter::isKeyword(int i) const
{
    return i >= 0 && i < m_t.size() && m_t[i].keyword;
}

// "dbo.Orders" becomes "Orders" and "dbo.Orders.Id" becomes "Orders.Id". A "dbo" that itself
// follows a dot, as in "Sales.dbo.Orders", stays. It must run before collectTables, which skips a
// name followed by a dot and would miss the table.
void TsqlRewriter::dropSchemaPrefixes()
{
    Tokens out;
    out.reserve(m_t.size());
    for (int i = 0; i < m_t.size(); ++i) {
        if (i + 2 < m_t.size() && m_t[i].isName() && m_t[i].text.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0
            && m_t[i + 1].type == TokenType::Dot && m_t[i + 2].isName()
            && !(!out.isEmpty() && out.last().type == TokenType::Dot)) {
            out << m_t[i + 2];
            // The space that matters is the one that stood before "dbo"; the name after the dot
            // has the spacing of its old place, and "FROM" could run into it.
            out.last().spaceBefore = m_t[i].spaceBefore;
            i += 2;
            continue;
        }
        out << m_t[i];
    }
    m_t = std::move(out);
}

// Fills m_tables (one entry for each table, in order of appearance) and m_aliases (lower-case
// alias to table name), which types() hands on. It adds to what is there, so run() clears the
// three members before reading an UPDATE again.
void TsqlRewriter::collectTables()
{
    for (int i = 1; i < m_t.size(); ++i) {
        if (!m_t[i].isName() || isKeyword(i))
            continue;
        // A name before a dot is a qualifier, and one before "(" is a call or an INSERT target
        // with its column list. normaliseWrites finds that target through targetTable instead.
        if (i + 1 < m_t.size() && (m_t[i + 1].type == TokenType::Dot || m_t[i + 1].type == TokenType::LParen))
            continue;
        const Token &p = m_t[i - 1];
        const bool afterClause = p.isWord("FROM") || p.isWord("JOIN") || p.isWord("UPDATE") || p.isWord("INTO");
        // Columns of a select list and arguments follow commas and parentheses too, so in these
        // places a name counts as a table just when the catalog knows it. After FROM, JOIN, UPDATE
        // or INTO an unknown name is accepted as well.
        const bool inList = p.type == TokenType::Comma || p.type == TokenType::LParen;
        if (!afterClause && !inList)
            continue;
        const SqlCatalog::Table *known = m_catalog.table(m_t[i].text);
        if (!afterClause && !known)
            continue;
        const QString table = known ? known->name : m_t[i].text;
        // The lower-case key keeps "Orders" and "ORDERS" from being listed twice. "FROM Orders a
        // JOIN Orders b" gives one table and two aliases.
        if (!m_tableKeys.contains(table.toLower())) {
            m_tableKeys.insert(table.toLower());
            m_tables << table;
        }
        int j = i + 1;
        if (j < m_t.size() && m_t[j].isWord("AS"))
            ++j;
        // The keyword test keeps the WHERE of "FROM Orders WHERE" from being read as an alias.
        if (j < m_t.size() && m_t[j].isName() && !isKeyword(j))
            m_aliases.insert(m_t[j].text.toLower(), table);
    }
}

// "||" is left out although isAddOp accepts it: joining text is no arithmetic. That relies on
// rewriteConcatenation having run before.
bool TsqlRewriter::hasArithmetic(int from, int to) const
{
    for (int i = from; i < to; ++i)
        if (m_t[i].type == TokenType::Operator && (isAddOp(m_t[i]) || isMulOp(m_t[i])) && !m_t[i].isOp("||"))
            return true;
    return false;
}

// Start of the operand that ends just before the operator at `op` (a term:
// factors joined by *, / or %).
int TsqlRewriter::operandStart(int op) const
{
    int i = op - 1;
    for (;;) {
        // Stepping back over a "*" that is the second token from the front can leave i at -1.
        if (i < 0)
            return 0;
        // Walks back to the matching "(" by depth. If there is none, i ends at -1 and the final
        // qMax turns that into 0.
        if (m_t[i].type == TokenType::RParen) {
            int depth = 0;
            for (; i >= 0; --i) {
                if (m_t[i].type == TokenType::RParen)
                    ++depth;
                else if (m_t[i].type == TokenType::LParen && --depth == 0)
                    break;
            }
            // The name before the "(" belongs to the operand when it is a function. A keyword
            // there, such as IN or AND, does not, except LEFT and RIGHT, which are functions as
            // well as join words.
            if (i > 0 && m_t[i - 1].type == TokenType::Word && !isKeyword(i - 1))
                --i;
            else if (i > 0 && (m_t[i - 1].isWord("LEFT") || m_t[i - 1].isWord("RIGHT")))
                --i;
        } else if (m_t[i].isWord("END")) {
            // Nested CASE expressions are counted, so the CASE found is the one that this END
            // closes.
            int depth = 0;
            for (; i >= 0; --i) {
                if (m_t[i].isWord("END"))
                    ++depth;
                else if (m_t[i].isWord("CASE") && --depth == 0)
                    break;
            }
        } else if (m_t[i].isName() && !isKeyword(i)) {
            // Each step goes back over one dot and its qualifier, so "t.Col" starts at t.
            while (i >= 2 && m_t[i - 1].type == TokenType::Dot && m_t[i - 2].isName())
                i -= 2;
        } else if (!(m_t[i].type == TokenType::String || m_t[i].type == TokenType::Number
                     || m_t[i].type == TokenType::Param || m_t[i].isWord("NULL"))) {
            // Neither a value nor the end of one: the operand starts just after this token. For
            // the sign in "SELECT +5" that is the operator's own position, so there is no left
            // side.
            return i + 1;
        }
        if (i > 0 && isMulOp(m_t[i - 1])) {
            i -= 2;
            continue;
        }
        return qMax(i, 0);
    }
}

// End (exclusive) of the term that starts just after the operator at `op`.
int TsqlRewriter::operandEnd(int op) const
{
    int i = op + 1;
    for (;;) {
        // Signs in front of a factor belong to it, so in "a + -b" the right operand is "-b".
        while (i < m_t.size() && (m_t[i].isOp("-") || m_t[i].isOp("+")))
            ++i;
        if (i >= m_t.size())
            return m_t.size();
        if (m_t[i].type == TokenType::LParen) {
            i = closing(i) + 1;
        } else if (m_t[i].isWord("CASE")) {
            // Walks to the END of this CASE, counting nested ones. Without an END, i passes the
            // end of the list by one, which the qMin below corrects.
            int depth = 0;
            for (; i < m_t.size(); ++i) {
                if (m_t[i].isWord("CASE"))
                    ++depth;
                else if (m_t[i].isWord("END") && --depth == 0)
                    break;
            }
            ++i;
        } else if (m_t[i].isName() && (!isKeyword(i) || m_t[i].isWord("LEFT") || m_t[i].isWord("RIGHT"))) {
            // A name may be qualified and may be a call: "t.Col" and "f(a, b)" are each taken
            // whole.
            ++i;
            while (i + 1 < m_t.size() && m_t[i].type == TokenType::Dot && m_t[i + 1].isName())
                i += 2;
            if (i < m_t.size() && m_t[i].type == TokenType::LParen)
                i = closing(i) + 1;
        } else if (m_t[i].type == TokenType::String || m_t[i].type == TokenType::Number
                   || m_t[i].type == TokenType::Param || m_t[i].isWord("NULL")) {
            ++i;
        } else {
            return i;
        }
        if (i < m_t.size() && isMulOp(m_t[i])) {
            ++i;
            continue;
        }
        return qMin(i, int(m_t.size()));
    }
}

// Plans function(from .. to [, extraArg]) around the tokens [from, to) and leaves m_t as it is, so
// positions stay good until applyInsertions. Ranges waiting together must be nested or apart. Two
// equal ones would tie in the sort, giving the outer function the inner one's extra arguments.
void TsqlRewriter::wrap(int from, int to, const QString &function, const QString &extraArg)
{
    Tokens tail;
    if (!extraArg.isEmpty()) {
        tail << makeToken(TokenType::Comma, QStringLiteral(","), false);
        Tokens arg;
        // The text is tokenized because it may hold several arguments, such as the column name and
        // type name that hv_datetime takes.
        tokenize(extraArg, &arg, nullptr);
        tail += arg;
    }
    tail << makeToken(TokenType::RParen, QStringLiteral(")"), false);
    // Closers are group 0 and openers group 1, so where one wrap ends and the next begins the ")"
    // comes first. The negated keys keep nesting right: [2,9) and [2,5) sort as -9, -5 at 2, so
    // the wider opens first; [2,9) and [6,9) sort as -6, -2 at 9, so the inner closes first.
    m_insertions.append({to, 0, -from, tail});
    m_insertions.append(
        {from,
         1,
         -to,
         {makeToken(TokenType::Word, function, false), makeToken(TokenType::LParen, QStringLiteral("("), false)}});
}

// With group 0 the tokens go before any function that opens at the same place, and key 0 puts them
// behind the closers there, whose keys are zero or less.
void TsqlRewriter::insertBefore(int at, const Tokens &tokens)
{
    m_insertions.append({at, 0, 0, tokens});
}

// Carries out the planned insertions and removals in one copy. All their positions refer to m_t as
// it stands now, so a pass must not move tokens between planning and this call.
void TsqlRewriter::applyInsertions()
{
    if (m_insertions.isEmpty() && m_removals.isEmpty())
        return;
    // Sorted by place, then group, then key. Stability keeps the order of planning for entries
    // that tie.
    std::stable_sort(m_insertions.begin(), m_insertions.end(), [](const Insertion &a, const Insertion &b) {
        return a.at != b.at ? a.at < b.at : a.group != b.group ? a.group < b.group : a.key < b.key;
    });
    // Removals are marked by old position, not cut out here, so that insertions planned at or
    // behind them still find their place.
    QVector<bool> removed(m_t.size(), false);
    for (const auto &[from, to] : std::as_const(m_removals))
        for (int k = from; k < to && k < removed.size(); ++k)
            removed[k] = true;
    m_removals.clear();
    Tokens out;
    out.reserve(m_t.size() + m_insertions.size() * 3);
    int next = 0; // the first insertion not yet placed
    // One round more than there are tokens, for what goes at the very end, such as a LIMIT or the
    // ")" of a wrap that reaches the last token.
    for (int i = 0; i <= m_t.size(); ++i) {
        bool started = false; // a wrap starts here: its function word takes the token's space
        for (; next < m_insertions.size() && m_insertions[next].at == i; ++next) {
            const Insertion &ins = m_insertions[next];
            const qsizetype first = out.size();
            out += ins.tokens;
            if (ins.group == 1 && i < m_t.size()) {
                // Only the outermost function takes the token's space: " x" wrapped twice becomes
                // " f(g(x", with no gaps inside.
                out[first].spaceBefore = !started && m_t[i].spaceBefore;
                started = true;
            }
        }
        if (i < m_t.size() && !removed[i]) {
            out << m_t[i];
            if (started)
                out.last().spaceBefore = false;
        }
    }
    m_t = std::move(out);
    m_insertions.clear();
}

// The result is built in a separate list, so while the calls are mapped the positions in m_t and
// in `closes` both keep their meaning.
void TsqlRewriter::mapFunctions()
{
    // The ")" that closes each "(" (-1 for none), read once.
    QVector<int> closes(m_t.size(), -1);
    QVector<int> open;
    for (int i = 0; i < m_t.size(); ++i) {
        if (m_t[i].type == TokenType::LParen)
            open.append(i);
        else if (m_t[i].type == TokenType::RParen && !open.isEmpty())
            closes[open.takeLast()] = i;
    }
    for (int o : std::as_const(open))
        closes[o] = int(m_t.size()) - 1; // as closingParen answers for one left open
    Tokens out;
    out.reserve(m_t.size());
    mapFunctionsIn(0, int(m_t.size()), closes, &out);
    m_t = std::move(out);
}

// The tokens [from, to) with the T-SQL functions mapped to SQLite's, onto
// *out; a function whose arguments move is mapped around its arguments,
// themselves mapped in turn.
void TsqlRewriter::mapFunctionsIn(int from, int to, const QVector<int> &closes, Tokens *out) const
{
    // Names that change while the arguments stay in order. Those starting with hv_ are not SQLite
    // built-ins, so the connection that runs the statement must have them registered.
    static const QHash<QString, QString> renamed = {
        {"isnull", "ifnull"},     {"left", "hv_left"},     {"right", "hv_right"},  {"len", "hv_len"},
        {"datalength", "length"}, {"substring", "substr"}, {"count_big", "count"}, {"ceiling", "ceil"}};
    const auto appendText = [out](const QString &text) {
        Tokens t;
        tokenize(text, &t, nullptr);
        *out += t;
    };
    for (int i = from; i < to; ++i) {
        // A name after a dot is skipped, since it is a qualified name and not one of the built-in
        // functions.
        const bool call = m_t[i].type == TokenType::Word && i + 1 < to && m_t[i + 1].type == TokenType::LParen
                          && !(i > 0 && m_t[i - 1].type == TokenType::Dot);
        if (!call) {
            *out << m_t[i];
            continue;
        }
        const QString name = m_t[i].text.toLower();
        const auto it = renamed.constFind(name);
        if (it != renamed.constEnd()) {
            // LEFT/RIGHT stay join words when a join follows them.
            *out << m_t[i];
            out->last().text = it.value();
            // With the keyword flag off, operandStart takes "hv_left" as a function name and
            // includes it in the operand. The arguments are copied by the following rounds, so
            // calls within them are mapped as well.
            out->last().keyword = false;
            continue;
        }
        // Held inside the range being mapped, also when the parenthesis is never closed.
        const int close = qMin(closes[i + 1], to - 1);
        const bool spaced = m_t[i].spaceBefore;
        if (name == QLatin1String("year") || name == QLatin1String("month") || name == QLatin1String("day")) {
            const QString format = name == QLatin1String("year")    ? "'%Y'"
                                   : name == QLatin1String("month") ? "'%m'"
                                                                    : "'%d'";
            // strftime answers text, "02" for February, and SQLite does not hold the text '02'
            // equal to the number 2. The CAST turns it into the integer that Month() gives.
            appendText(QStringLiteral("CAST(strftime(%1,").arg(format));
            mapFunctionsIn(i + 2, close, closes, out);
            appendText(QStringLiteral(") AS INTEGER)"));
            // The appended text already holds the closing ")", so the call's own is passed over.
            i = close;
            continue;
        }
        if (name == QLatin1String("convert")) {
            // Convert(type, value [, style]) -> CAST(value AS type)
            const int comma = sql::topLevelComma(m_t, i + 2, close);
            // Without a second argument there is nothing to cast, so the name is copied and its
            // arguments follow in the next rounds.
            if (comma >= close) {
                *out << m_t[i];
                continue;
            }
            // Ends at the comma before the style, or at the ")". The style is dropped:
            // Convert(varchar(10), d, 120) becomes CAST(d AS varchar(10)). The comma search
            // ignores those within parentheses, so the type's own "(10)" does no harm.
            const int valueEnd = sql::topLevelComma(m_t, comma + 1, close);
            *out << makeWord(QStringLiteral("CAST"), spaced)
                 << makeToken(TokenType::LParen, QStringLiteral("("), false);
            mapFunctionsIn(comma + 1, valueEnd, closes, out);
            *out << makeWord(QStringLiteral("AS"));
            mapFunctionsIn(i + 2, comma, closes, out);
            *out << makeToken(TokenType::RParen, QStringLiteral(")"), false);
            i = close;
            continue;
        }
        if (name == QLatin1String("charindex")) {
            // CharIndex(needle, haystack) -> instr(haystack, needle)
            const int comma = sql::topLevelComma(m_t, i + 2, close);
            if (comma >= close) {
                *out << m_t[i];
                continue;
            }
            *out << makeWord(QStringLiteral("instr"), spaced)
                 << makeToken(TokenType::LParen, QStringLiteral("("), false);
            mapFunctionsIn(comma + 1, close, closes, out);
            *out << makeToken(TokenType::Comma, QStringLiteral(","), false);
            mapFunctionsIn(i + 2, comma, closes, out);
            i = close - 1; // the call's ")" is copied as it stands
            continue;
        }
        *out << m_t[i];
    }
}

// Turns "SELECT TOP 5 a FROM t ORDER BY a" into "SELECT a FROM t ORDER BY a LIMIT 5", subqueries
// included. Each SELECT only plans its changes, and applyInsertions makes them together at the
// end. On failure *error is set and m_t is unchanged.
bool TsqlRewriter::rewriteTop(QString *error)
{
    for (int s = m_t.size() - 1; s >= 0; --s) {
        if (!m_t[s].isWord("SELECT"))
            continue;
        int j = s + 1;
        if (j < m_t.size() && (m_t[j].isWord("DISTINCT") || m_t[j].isWord("ALL")))
            ++j;
        if (j >= m_t.size() || !m_t[j].isWord("TOP"))
            continue;
        Tokens count;
        int after = j + 1;
        // In parentheses the count may be an expression of several tokens; without them it is the
        // one token after TOP.
        if (after < m_t.size() && m_t[after].type == TokenType::LParen) {
            const int close = closing(after);
            count = m_t.mid(after + 1, close - after - 1);
            after = close + 1;
        } else if (after < m_t.size()) {
            count << m_t[after];
            after += 1;
        }
        bool percent = false;
        if (after < m_t.size() && m_t[after].isWord("PERCENT")) {
            percent = true;
            ++after;
        }
        // Only the whole result can be given for a percentage, and ties cannot
        // be kept by a plain limit: anything else is refused, never answered
        // with the wrong rows.
        const bool allRows = percent && count.size() == 1 && count.first().text.trimmed() == QLatin1String("100");
        if ((percent && !allRows)
            || (after < m_t.size() && m_t[after].isWord("WITH") && after + 1 < m_t.size()
                && m_t[after + 1].isWord("TIES"))) {
            *error = QStringLiteral("TOP with PERCENT (other than 100) or WITH TIES is not supported");
            // Selects further back in the text may already have planned changes. They are dropped
            // so that no later applyInsertions carries them out.
            m_insertions.clear();
            m_removals.clear();
            return false;
        }
        // Takes out TOP, its count and PERCENT. For TOP 100 PERCENT that is the whole change, as
        // all rows are wanted.
        m_removals.append({j, after});
        if (percent || count.isEmpty())
            continue;
        // The select ends at the ")" that closes its subquery, at a set operator on its own level,
        // or at the last token. Its ORDER BY lies before that point, and SQLite wants LIMIT after
        // ORDER BY.
        int depth = 0;
        int end = after;
        for (; end < m_t.size(); ++end) {
            if (m_t[end].type == TokenType::LParen)
                ++depth;
            else if (m_t[end].type == TokenType::RParen && --depth < 0)
                break;
            else if (depth == 0
                     && (m_t[end].isWord("UNION") || m_t[end].isWord("EXCEPT") || m_t[end].isWord("INTERSECT")))
                break;
        }
        Tokens limit;
        limit << makeWord(QStringLiteral("LIMIT"));
        limit += count;
        limit.first().spaceBefore = true;
        // In one branch of a compound select the limit is that branch's own.
        const bool beforeCompound = end < m_t.size() && m_t[end].type == TokenType::Word;
        // ALL is tested because in "UNION ALL SELECT" it is the word just before the SELECT.
        const bool afterCompound = s > 0
                                   && (m_t[s - 1].isWord("UNION") || m_t[s - 1].isWord("ALL")
                                       || m_t[s - 1].isWord("EXCEPT") || m_t[s - 1].isWord("INTERSECT"));
        // SQLite takes a LIMIT only after the last branch, and there for the whole compound. So
        // "SELECT TOP 2 a FROM t UNION SELECT b FROM u" becomes "SELECT * FROM (SELECT a FROM t
        // LIMIT 2) UNION SELECT b FROM u".
        if (beforeCompound || afterCompound)
            limit << makeToken(TokenType::RParen, QStringLiteral(")"), false);
        // Where several selects end at one place, the first's limit goes first.
        m_insertions.append({end, 0, s, limit});
        if (beforeCompound || afterCompound) {
            Tokens head;
            tokenize(QStringLiteral("SELECT * FROM ("), &head, nullptr);
            insertBefore(s, head);
        }
    }
    applyInsertions();
    return true;
}

// T-SQL joins text with "+", which SQLite would treat as addition. The operator changes when one
// side is text and the other is text or unknown; with a number on one side, or both sides unknown,
// it stays.
void TsqlRewriter::rewriteConcatenation()
{
    // Only operators change here, so the types read once stay true.
    const TsqlTypes types = this->types();
    for (int i = 1; i < m_t.size(); ++i) {
        if (!m_t[i].isOp("+"))
            continue;
        const int ls = operandStart(i);
        const int re = operandEnd(i);
        // A "+" with no left or no right operand is a sign and not a join.
        if (ls >= i || re <= i + 1)
            continue;
        // Going left to right lets a join carry its text kind along. In 'a' + x + y with x and y
        // unknown, the first "+" becomes "||", and the second then counts as text on its left
        // although x alone says nothing.
        const bool chained = ls > 0 && m_t[ls - 1].isOp("||");
        const ValueKind l = chained ? ValueKind::Text : types.kindOf(ls, i);
        const ValueKind r = types.kindOf(i + 1, re);
        const bool unknownL = l == ValueKind::Unknown, unknownR = r == ValueKind::Unknown;
        if ((l == ValueKind::Text && (r == ValueKind::Text || unknownR)) || (unknownL && r == ValueKind::Text))
            m_t[i].text = QStringLiteral("||");
    }
}

// SQLite's own aggregates add in floating point as soon as a value is not an integer. Those whose
// argument mentions a money column go to the hv_money_ functions, which the connection has to
// provide.
void TsqlRewriter::rewriteMoneySums()
{
    // Only function names change here, and the types know both names.
    const TsqlTypes types = this->types();
    for (int i = 0; i + 1 < m_t.size(); ++i) {
        if (!(m_t[i].isWord("SUM") || m_t[i].isWord("TOTAL") || m_t[i].isWord("AVG"))
            || m_t[i + 1].type != TokenType::LParen)
            continue;
        const int close = closing(i + 1);
        if (!types.mentionsMoney(i + 2, close))
            continue;
        m_t[i].text = m_t[i].isWord("SUM")     ? QStringLiteral("hv_money_sum")
                      : m_t[i].isWord("TOTAL") ? QStringLiteral("hv_money_total")
                                               : QStringLiteral("hv_money_avg");
    }
}

// Whether the "=" at `op` assigns a column in the SET list of an UPDATE.
bool TsqlRewriter::assigns(int op, const UpdateClauses &c) const
{
    if (m_t.isEmpty() || !m_t[0].isWord("UPDATE") || !m_t[op].isOp("="))
        return false;
    const int setEnd = c.from >= 0 ? c.from : (c.where >= 0 ? c.where : int(m_t.size()));
    if (c.set < 0 || op <= c.set || op >= setEnd)
        return false;
    const int start = operandStart(op);
    return start > 0 && (m_t[start - 1].isWord("SET") || m_t[start - 1].type == TokenType::Comma);
}

// With Price at 0.1, "Price + 0.2 = 0.3" fails in floating point, since the sum is
// 0.30000000000000004. Rounding both sides to 4 decimals, the places a money value keeps here,
// makes them equal. Sides without arithmetic on money on either hand are left alone.
void TsqlRewriter::rewriteMoneyComparisons()
{
    // The tokens stay where they are until the pass ends: their types are read once.
    const TsqlTypes types = this->types();
    const UpdateClauses clauses = updateClauses();
    for (int i = 1; i < m_t.size(); ++i) {
        if (!isComparison(m_t[i]) || assigns(i, clauses))
            continue;
        // Sides: additive expressions around the operator.
        int ls = operandStart(i);
        // operandStart stops at a term, so the walk goes on over each + or - before it. A leading
        // sign is taken in as well: nothing stands before it, so operandStart answers the sign's
        // own position.
        while (ls >= 2 && isAddOp(m_t[ls - 1]))
            ls = operandStart(ls - 1);
        int re = operandEnd(i);
        while (re < m_t.size() && isAddOp(m_t[re]))
            re = operandEnd(re);
        if (ls >= i || re <= i + 1)
            continue;
        const bool left = hasArithmetic(ls, i) && types.mentionsMoney(ls, i);
        const bool right = hasArithmetic(i + 1, re) && types.mentionsMoney(i + 1, re);
        if (!left && !right)
            continue;
        // Both sides are rounded even if one alone has the arithmetic, so that like is compared
        // with like.
        wrap(i + 1, re, QStringLiteral("round"), QStringLiteral("4"));
        wrap(ls, i, QStringLiteral("round"), QStringLiteral("4"));
    }
    applyInsertions();
}

// A date compared with a DATETIME column (=, <, BETWEEN, IN ...) is read as
// the column keeps its values, so '20240215' and '2024/02/15' find the row
// kept as "2024-02-15 00:00:00.000"; a bound value is converted when the
// statement runs. A literal that is no date refuses the statement.
bool TsqlRewriter::rewriteDateComparisons(QString *error)
{
    // Only literals' texts change until the pass ends: the types are read once.
    const TsqlTypes types = this->types();
    const UpdateClauses clauses = updateClauses();
    for (int i = 1; i < m_t.size(); ++i) {
        // BETWEEN and IN have their values in other places than the symbol operators, hence the
        // three ways of collecting below.
        const bool between = m_t[i].isWord("BETWEEN"), in = m_t[i].isWord("IN");
        if ((!isComparison(m_t[i]) && !between && !in) || assigns(i, clauses))
            continue;
        // In "Col NOT IN (...)" the column ends before the NOT.
        const int subjectEnd = (between || in) && m_t[i - 1].isWord("NOT") ? i - 1 : i;
        const int ls = operandStart(subjectEnd);
        int next = ls;
        const ColumnType *column = types.columnAt(ls, &next);
        // The column must be the whole left side. When `next` stops short of the operator, the
        // side is an expression and not a plain column.
        if (!column || column->kind != ValueKind::DateTime || next != subjectEnd)
            column = nullptr;
        QVector<int> values; // single-token operands compared with the column
        if (between) {
            // In "BETWEEN a AND b" the first value must be one token long to be taken; the second
            // starts after the AND that follows the first.
            const int first = operandEnd(i);
            if (first == i + 2)
                values << i + 1;
            if (first < m_t.size() && m_t[first].isWord("AND") && operandEnd(first) == first + 2)
                values << first + 1;
        } else if (in) {
            if (i + 1 < m_t.size() && m_t[i + 1].type == TokenType::LParen) {
                const int close = closing(i + 1);
                // List items of several tokens, a subselect among them, are passed over.
                for (int a = i + 2; a < close;) {
                    const int b = topLevelComma(a, close);
                    if (b == a + 1)
                        values << a;
                    a = b + 1;
                }
            }
        } else if (operandEnd(i) == i + 2) {
            values << i + 1;
            // "'20240215' = Column": the column on the right.
            const ColumnType *right = column ? nullptr : types.columnAt(i + 1, &next);
            if (right && right->kind == ValueKind::DateTime && next == i + 2 && ls == i - 1) {
                column = right;
                values = {ls};
            }
        }
        if (!column)
            continue;
        for (int k = int(values.size()) - 1; k >= 0; --k) {
            Token &t = m_t[values[k]];
            // A literal is changed in place, which moves no tokens, so the remaining positions
            // stay right. How much of the time is kept depends on the declared type of the column.
            if (t.type == TokenType::String) {
                const QString kept = keptDateTime(t.text, datePrecisionOf(column->typeName));
                if (kept.isEmpty()) {
                    *error =
                        QStringLiteral("Conversion failed when converting date and/or time from character string '%1'")
                            .arg(t.text.left(40));
                    // Wraps planned for earlier parameters are dropped with the refused statement.
                    m_insertions.clear();
                    return false;
                }
                t.text = kept;
            } else if (t.type == TokenType::Param && values[k] > i) {
                QString extraArgs;
                // The value of a parameter is not known here, so it goes through the same function
                // as a value written to the column.
                wrap(values[k], values[k] + 1, normaliser(*column, &extraArgs), extraArgs);
            }
        }
    }
    applyInsertions();
    return true;
}

// For an UPDATE this is the token after the word. rewriteUpdateFrom has by then replaced an alias
// from the FROM clause by the table's name. Empty for anything but UPDATE and INSERT.
QString TsqlRewriter::targetTable() const
{
    if (m_t.size() < 2)
        return {};
    if (m_t[0].isWord("UPDATE"))
        return m_t[1].text;
    if (m_t[0].isWord("INSERT")) {
        int i = 1;
        if (i < m_t.size() && m_t[i].isWord("INTO"))
            ++i;
        return i < m_t.size() && m_t[i].isName() ? m_t[i].text : QString();
    }
    return {};
}

// A number literal that the column would store unchanged needs no normaliser.
bool TsqlRewriter::alreadyNormal(const Token &t, const ColumnType &c)
{
    if (t.type != TokenType::Number || t.text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
        || t.text.contains(u'e') || t.text.contains(u'E'))
        return false;
    const qsizetype dot = t.text.indexOf(u'.');
    const qsizetype decimals = dot < 0 ? 0 : t.text.size() - dot - 1;
    switch (c.kind) {
    case ValueKind::Integer:
        return dot < 0 && t.text.size() < 16;
    case ValueKind::Bit:
        return t.text == QLatin1String("0") || t.text == QLatin1String("1");
    case ValueKind::Money:
        return decimals <= 4 && t.text.size() < 15;
    case ValueKind::Decimal:
        return decimals <= c.scale && t.text.size() < 15;
    default:
        return false;
    }
}

// The function a value written to column `c` goes through, and what it takes
// besides the value; "" when the value is written as it is.
QString TsqlRewriter::normaliser(const ColumnType &c, QString *extraArgs)
{
    extraArgs->clear();
    switch (c.kind) {
    case ValueKind::Money:
        return QStringLiteral("hv_money");
    case ValueKind::Decimal:
        *extraArgs = QString::number(c.scale);
        return QStringLiteral("hv_money");
    case ValueKind::Bit:
        return QStringLiteral("hv_bit");
    case ValueKind::Integer:
        return QStringLiteral("hv_int");
    // The name ends up in a string literal, so its quotes are doubled. Both values go into one
    // arg() call, which fills the places at once; a "%2" within a column name is therefore not
    // replaced.
    case ValueKind::DateTime:
        *extraArgs = QStringLiteral("'%1', '%2'").arg(QString(c.name).replace(u'\'', QLatin1String("''")), c.typeName);
        return QStringLiteral("hv_datetime");
    default:
        return {};
    }
}

// Pairs each written value with its column by position (INSERT) or by name (UPDATE SET) and wraps
// it in the column's normaliser. It runs after the other passes, so what it wraps is the rewritten
// expression. A table that the catalog does not know is written as it stands.
void TsqlRewriter::normaliseWrites()
{
    const SqlCatalog::Table *table = m_catalog.table(targetTable());
    if (!table)
        return;
    // (column, first token, end token) of every written value, wrapped last to first.
    struct Slot
    {
        // Points into the catalog's table, or is null when the column is not known; the value is
        // then left alone.
        const ColumnType *column;
        int from;
        int to;
    };
    QVector<Slot> targets;
    // Splits [from, to) at its outer commas into half-open ranges: "a, f(b, c)" gives two items.
    // An empty range gives one empty item, which the last loop skips.
    auto splitList = [&](int from, int to) {
        QVector<QPair<int, int>> items;
        int depth = 0, start = from;
        for (int i = from; i < to; ++i) {
            if (m_t[i].type == TokenType::LParen)
                ++depth;
            else if (m_t[i].type == TokenType::RParen)
                --depth;
            else if (depth == 0 && m_t[i].type == TokenType::Comma) {
                items.append({start, i});
                start = i + 1;
            }
        }
        items.append({start, to});
        return items;
    };
    if (m_t[0].isWord("INSERT")) {
        // The index just past the table name, with or without INTO.
        int i = m_t[1].isWord("INTO") ? 3 : 2;
        QVector<const ColumnType *> columns;
        if (i < m_t.size() && m_t[i].type == TokenType::LParen) {
            const int close = closing(i);
            // An entry that is not a single name still adds a null, so the values after it keep
            // matching their own columns.
            for (auto [a, b] : splitList(i + 1, close))
                columns.append(b == a + 1 ? table->column(m_t[a].text) : nullptr);
            i = close + 1;
        } else {
            // Without a column list the values follow the table's columns in the catalog's order.
            for (const ColumnType &c : table->columns)
                columns.append(&c);
        }
        if (i < m_t.size() && m_t[i].isWord("VALUES")) {
            int j = i + 1;
            // One round for each row of "VALUES (...), (...)".
            while (j < m_t.size() && m_t[j].type == TokenType::LParen) {
                const int close = closing(j);
                const auto items = splitList(j + 1, close);
                // Stops at the shorter of the two lists, so surplus values or columns are ignored
                // here.
                for (int k = 0; k < items.size() && k < columns.size(); ++k)
                    targets.append({columns[k], items[k].first, items[k].second});
                j = close + 1;
                if (j < m_t.size() && m_t[j].type == TokenType::Comma)
                    ++j;
            }
        } else if (i < m_t.size() && m_t[i].isWord("SELECT")) {
            // TOP needs no handling: rewriteTop has already moved it to a LIMIT.
            int from = i + 1;
            if (from < m_t.size() && (m_t[from].isWord("DISTINCT") || m_t[from].isWord("ALL")))
                ++from;
            int end = from, depth = 0;
            // The select list ends at the first of these words outside parentheses, so the FROM of
            // a subselect does not cut it short.
            for (; end < m_t.size(); ++end) {
                if (m_t[end].type == TokenType::LParen)
                    ++depth;
                else if (m_t[end].type == TokenType::RParen)
                    --depth;
                else if (depth == 0
                         && (m_t[end].isWord("FROM") || m_t[end].isWord("UNION") || m_t[end].isWord("WHERE")
                             || m_t[end].isWord("LIMIT") || m_t[end].isWord("ORDER")))
                    break;
            }
            const auto items = splitList(from, end);
            for (int k = 0; k < items.size() && k < columns.size(); ++k) {
                auto [a, b] = items[k];
                // A function has to go around the expression alone, so a trailing "AS name" is
                // left outside the range.
                if (b - a >= 2 && m_t[b - 2].isWord("AS"))
                    b -= 2;
                // A star stands for columns and is no value that a function could take.
                if (b == a + 1 && m_t[a].isOp("*"))
                    continue;
                targets.append({columns[k], a, b});
            }
        }
    } else if (m_t[0].isWord("UPDATE")) {
        int set = -1, end = m_t.size(), depth = 0;
        // The SET list ends at the first FROM or WHERE outside parentheses.
        for (int i = 1; i < m_t.size(); ++i) {
            if (m_t[i].type == TokenType::LParen)
                ++depth;
            else if (m_t[i].type == TokenType::RParen)
                --depth;
            else if (depth == 0 && m_t[i].isWord("SET") && set < 0)
                set = i;
            else if (depth == 0 && set >= 0 && (m_t[i].isWord("FROM") || m_t[i].isWord("WHERE"))) {
                end = i;
                break;
            }
        }
        if (set < 0)
            return;
        for (auto [a, b] : splitList(set + 1, end)) {
            // The first "=" separates the column from its value; later ones, as in a CASE, belong
            // to the value. The name is the token just before it, since rewriteUpdateFrom has
            // removed the qualifiers.
            int eq = a;
            while (eq < b && !m_t[eq].isOp("="))
                ++eq;
            if (eq >= b || eq == a)
                continue;
            const ColumnType *c = table->column(m_t[eq - 1].text);
            targets.append({c, eq + 1, b});
        }
    }
    for (int k = targets.size() - 1; k >= 0; --k) {
        const Slot &s = targets[k];
        if (!s.column || s.from >= s.to)
            continue;
        // DEFAULT is no expression and cannot be an argument, and NULL needs no conversion.
        if (s.to == s.from + 1 && (m_t[s.from].isWord("NULL") || m_t[s.from].isWord("DEFAULT")))
            continue;
        if (s.to == s.from + 1 && alreadyNormal(m_t[s.from], *s.column))
            continue;
        QString extraArgs;
        const QString fn = normaliser(*s.column, &extraArgs);
        if (!fn.isEmpty())
            wrap(s.from, s.to, fn, extraArgs);
    }
    applyInsertions();
}

namespace {

// JOIN itself is not among them, so callers test for it separately.
bool isJoinWord(const Token &t)
{
    return t.isWord("INNER") || t.isWord("LEFT") || t.isWord("RIGHT") || t.isWord("OUTER") || t.isWord("FULL")
           || t.isWord("CROSS");
}

} // namespace

// Positions of SET, FROM and WHERE of an UPDATE at the outer level (-1 when absent).
TsqlRewriter::UpdateClauses TsqlRewriter::updateClauses() const
{
    UpdateClauses c;
    if (m_t.isEmpty() || !m_t[0].isWord("UPDATE"))
        return c;
    int depth = 0;
    for (int i = 1; i < m_t.size(); ++i) {
        if (m_t[i].type == TokenType::LParen)
            ++depth;
        else if (m_t[i].type == TokenType::RParen)
            --depth;
        else if (depth == 0 && m_t[i].isWord("SET") && c.set < 0)
            c.set = i;
        else if (depth == 0 && c.set >= 0 && c.from < 0 && c.where < 0 && m_t[i].isWord("FROM"))
            c.from = i;
        else if (depth == 0 && c.set >= 0 && m_t[i].isWord("WHERE"))
            c.where = i;
    }
    return c;
}

// "SET t.col = ..." -> "SET col = ..." (SQLite takes bare column names there).
void TsqlRewriter::unqualifySetTargets(UpdateClauses *c)
{
    const int setEnd = c->from >= 0 ? c->from : (c->where >= 0 ? c->where : int(m_t.size()));
    Tokens out;
    out.reserve(m_t.size());
    int removed = 0, depth = 0;
    for (int i = 0; i < m_t.size(); ++i) {
        if (i > c->set && i + 2 < setEnd) {
            if (m_t[i].type == TokenType::LParen)
                ++depth;
            else if (m_t[i].type == TokenType::RParen)
                --depth;
            // A comma inside parentheses separates arguments, so a qualified name after it is a
            // value and keeps its qualifier.
            const bool itemStart = out.last().isWord("SET") || (depth == 0 && out.last().type == TokenType::Comma);
            if (itemStart && m_t[i].isName() && m_t[i + 1].type == TokenType::Dot && m_t[i + 2].isName()) {
                out << m_t[i + 2];
                out.last().spaceBefore = true;
                i += 2;
                removed += 2;
                continue;
            }
        }
        out << m_t[i];
    }
    m_t = std::move(out);
    if (c->from >= 0)
        c->from -= removed;
    if (c->where >= 0)
        c->where -= removed;
}

// The target's table reference in the FROM clause [from + 1, fromEnd): by its
// table name or by the alias the UPDATE names. False when it is not there.
bool TsqlRewriter::findTargetReference(int from, int fromEnd, TableReference *ref) const
{
    const QString target = m_t[1].text;
    for (int i = from + 1; i < fromEnd; ++i) {
        if (!m_t[i].isName() || isKeyword(i))
            continue;
        const Token &p = m_t[i - 1];
        // A table can stand right after FROM, JOIN, a comma or "("; a name elsewhere, as in an ON
        // condition, is no reference.
        if (!(i == from + 1 || p.isWord("JOIN") || p.type == TokenType::Comma || p.type == TokenType::LParen))
            continue;
        if (i + 1 < fromEnd && (m_t[i + 1].type == TokenType::Dot || m_t[i + 1].type == TokenType::LParen))
            continue;
        int j = i + 1;
        QString alias;
        if (j < fromEnd && m_t[j].isWord("AS"))
            ++j;
        if (j < fromEnd && m_t[j].isName() && !isKeyword(j)) {
            alias = m_t[j].text;
            ++j;
        } else
            j = i + 1;
        const bool byName = m_t[i].text.compare(target, Qt::CaseInsensitive) == 0;
        const bool byAlias = !alias.isEmpty() && alias.compare(target, Qt::CaseInsensitive) == 0;
        if (byName || byAlias) {
            *ref = {i, j, m_t[i].text, alias};
            return true;
        }
    }
    return false;
}

// End of an ON condition starting at `on`: the next join word, the ")" closing
// it, or the end of the FROM clause.
int TsqlRewriter::conditionEnd(int on, int fromEnd) const
{
    int depth = 0, k = on + 1;
    for (; k < fromEnd; ++k) {
        if (m_t[k].type == TokenType::LParen)
            ++depth;
        else if (m_t[k].type == TokenType::RParen && --depth < 0)
            break;
        else if (depth == 0 && (m_t[k].isWord("JOIN") || isJoinWord(m_t[k]) || m_t[k].type == TokenType::Comma))
            break;
    }
    return k;
}

// Takes the target's reference out of the FROM clause; the ON condition that
// joined it is returned in *conditions for the WHERE clause.
bool TsqlRewriter::cutTargetReference(int from, int fromEnd, const TableReference &ref, Tokens *conditions,
                                      QString *error)
{
    // Tells whether the join words in [a, b) keep rows of the target that have no partner. Moving
    // the ON condition to WHERE would lose those rows.
    auto outerJoin = [&](int a, int b, const char *preserved) {
        for (int k = a; k < b; ++k)
            if (m_t[k].isWord(preserved) || m_t[k].isWord("FULL"))
                return true;
        return false;
    };
    const QString outerError =
        QStringLiteral("UPDATE ... FROM with the updated table on the kept side of an outer join is not supported");
    int cutStart = ref.start, cutEnd = ref.end;
    int joinStart = ref.start;
    // Steps back over the words of the join, so "LEFT OUTER JOIN target" goes as a whole.
    if (joinStart > from + 1 && m_t[joinStart - 1].isWord("JOIN")) {
        --joinStart;
        while (joinStart > from + 1 && isJoinWord(m_t[joinStart - 1]))
            --joinStart;
    }
    if (joinStart < ref.start) {
        // "... JOIN target ON cond": drop the join, keep its condition.
        if (outerJoin(joinStart, ref.start, "RIGHT")) {
            *error = outerError;
            return false;
        }
        // With target T, "FROM U JOIN T ON T.id = U.id" leaves "FROM U", and "T.id = U.id" is
        // handed back. LEFT JOIN T is accepted: a row of U without a partner has no row of T to
        // update.
        cutStart = joinStart;
        if (ref.end < fromEnd && m_t[ref.end].isWord("ON")) {
            const int ce = conditionEnd(ref.end, fromEnd);
            *conditions = m_t.mid(ref.end + 1, ce - ref.end - 1);
            cutEnd = ce;
        }
    } else if (ref.end < fromEnd && m_t[ref.end].type == TokenType::Comma) {
        // In a comma list one comma goes with the table: the one after it, or for the last table
        // the one before.
        cutEnd = ref.end + 1;
    } else if (ref.start > from + 1 && m_t[ref.start - 1].type == TokenType::Comma) {
        cutStart = ref.start - 1;
    } else {
        // First table of a join chain: drop it and the join words after it;
        // the next table's ON condition moves to WHERE.
        int k = ref.end;
        while (k < fromEnd && isJoinWord(m_t[k]))
            ++k;
        if (k < fromEnd && m_t[k].isWord("JOIN")) {
            // "T LEFT JOIN U" would update rows of T without a partner in U as well, which a
            // condition in WHERE cannot express, so it is refused.
            if (outerJoin(ref.end, k, "LEFT")) {
                *error = outerError;
                return false;
            }
            const int next = k + 1;
            int afterRef = next;
            // Steps over the next table to reach its ON: either a parenthesised group, or a name
            // with an optional alias.
            if (afterRef < fromEnd && m_t[afterRef].type == TokenType::LParen) {
                afterRef = closing(afterRef) + 1;
            } else {
                ++afterRef;
                if (afterRef < fromEnd && m_t[afterRef].isWord("AS"))
                    ++afterRef;
                if (afterRef < fromEnd && m_t[afterRef].isName() && !isKeyword(afterRef))
                    ++afterRef;
            }
            if (afterRef < fromEnd && m_t[afterRef].isWord("ON")) {
                const int ce = conditionEnd(afterRef, fromEnd);
                *conditions = m_t.mid(afterRef + 1, ce - afterRef - 1);
                // The condition lies behind the range cut at the end, so removing it first leaves
                // cutStart and cutEnd right. "FROM T JOIN U ON T.id = U.id" becomes "FROM U".
                m_t.remove(afterRef, ce - afterRef);
            }
            cutEnd = next;
        } else if (k >= fromEnd || m_t[k].type == TokenType::RParen) {
            // The target stands alone in the clause or in its parentheses; dropEmptyFrom clears
            // away what is left.
            cutEnd = k;
        } else {
            *error = QStringLiteral("Cannot resolve the target of the UPDATE in its FROM clause");
            return false;
        }
    }
    m_t.remove(cutStart, cutEnd - cutStart);
    return true;
}

// Drops a FROM clause left empty (or holding only parentheses); answers where
// WHERE now stands (-1 when there is none).
int TsqlRewriter::dropEmptyFrom(int from)
{
    int where = -1, depth = 0;
    for (int i = from + 1; i < m_t.size(); ++i) {
        if (m_t[i].type == TokenType::LParen)
            ++depth;
        else if (m_t[i].type == TokenType::RParen)
            --depth;
        else if (depth == 0 && m_t[i].isWord("WHERE")) {
            where = i;
            break;
        }
    }
    const int clauseEnd = where >= 0 ? where : m_t.size();
    // Any token other than a parenthesis means that a table is left, and the clause stays.
    for (int i = from + 1; i < clauseEnd; ++i)
        if (m_t[i].type != TokenType::LParen && m_t[i].type != TokenType::RParen)
            return where;
    m_t.remove(from, clauseEnd - from);
    // With the clause gone, WHERE has moved to where FROM stood.
    return where >= 0 ? from : -1;
}

// WHERE (conditions) AND (the statement's own WHERE).
void TsqlRewriter::addToWhere(const Tokens &conditions, int where)
{
    if (conditions.isEmpty())
        return;
    Tokens add;
    add << makeToken(TokenType::LParen, QStringLiteral("("));
    add += conditions;
    add << makeToken(TokenType::RParen, QStringLiteral(")"), false);
    if (where < 0) {
        m_t.append(makeWord(QStringLiteral("WHERE")));
        m_t += add;
        return;
    }
    // The "(" opened here is closed by the token appended at the end, so the statement's own
    // condition is taken to run to the last token.
    add << makeWord(QStringLiteral("AND")) << makeToken(TokenType::LParen, QStringLiteral("("));
    for (int k = 0; k < add.size(); ++k)
        m_t.insert(where + 1 + k, add[k]);
    m_t.append(makeToken(TokenType::RParen, QStringLiteral(")"), false));
}

// T-SQL may name the updated table again in FROM, where SQLite would take it as a second,
// unrelated instance. The reference is cut out and its join condition goes to WHERE. Statements
// other than UPDATE pass through unchanged.
bool TsqlRewriter::rewriteUpdateFrom(QString *error)
{
    UpdateClauses clauses = updateClauses();
    if (clauses.set < 0)
        return true;
    unqualifySetTargets(&clauses);
    // Read after unqualifySetTargets, which has shifted them.
    const int from = clauses.from, where = clauses.where;
    if (from < 0)
        return true;
    const int fromEnd = where >= 0 ? where : m_t.size();
    TableReference ref;
    if (!findTargetReference(from, fromEnd, &ref))
        return true; // the target is not repeated: SQLite's own UPDATE ... FROM
    Tokens conditions;
    if (!cutTargetReference(from, fromEnd, ref, &conditions, error))
        return false;
    // dropEmptyFrom runs first, being an argument, and gives the present place of WHERE. The name
    // at 1 changes afterwards, because the alias inserted there moves all that follows.
    addToWhere(conditions, dropEmptyFrom(from));
    // "UPDATE alias SET" names the table, with the alias kept for the rest of the text.
    m_t[1] = makeToken(TokenType::Quoted, ref.table);
    if (!ref.alias.isEmpty()) {
        // Both go in at 2, the alias first, so AS ends up before it: UPDATE "Orders" AS "o" SET.
        m_t.insert(2, makeToken(TokenType::Quoted, ref.alias));
        m_t.insert(2, makeWord(QStringLiteral("AS")));
    }
    return true;
}

// Expression columns without an alias are named by their T-SQL text, as they
// would be without the rewriting (SQLite names them by the text it runs).
void TsqlRewriter::nameExpressionColumns()
{
    if (m_t.isEmpty() || !m_t[0].isWord("SELECT"))
        return;
    int i = 1;
    if (i < m_t.size() && (m_t[i].isWord("DISTINCT") || m_t[i].isWord("ALL")))
        ++i;
    // TOP is still in the text at this point, and its count must not become part of the first
    // column.
    if (i < m_t.size() && m_t[i].isWord("TOP")) {
        ++i;
        if (i < m_t.size() && m_t[i].type == TokenType::LParen)
            i = closing(i) + 1;
        else
            ++i;
        if (i < m_t.size() && m_t[i].isWord("PERCENT"))
            ++i;
    }
    QVector<QPair<int, int>> items;
    int depth = 0, start = i;
    // The round at m_t.size() closes the last item when no FROM follows.
    for (; i <= m_t.size(); ++i) {
        const bool end = i == m_t.size();
        if (!end && m_t[i].type == TokenType::LParen) {
            ++depth;
            continue;
        }
        if (!end && m_t[i].type == TokenType::RParen) {
            --depth;
            continue;
        }
        if (end
            || (depth == 0
                && (m_t[i].type == TokenType::Comma || m_t[i].isWord("FROM") || m_t[i].isWord("UNION")
                    || m_t[i].isWord("ORDER") || m_t[i].isWord("INTO")))) {
            items.append({start, i});
            start = i + 1;
            // Anything but a comma ends the list. The later branches of a UNION need no names, as
            // the first select gives the result its columns.
            if (end || m_t[i].type != TokenType::Comma)
                break;
        }
    }
    for (int k = items.size() - 1; k >= 0; --k) {
        const auto [a, b] = items[k];
        const int n = b - a;
        if (n <= 0)
            continue;
        if (n == 1 || (n == 3 && m_t[a + 1].type == TokenType::Dot) || TsqlTypes::itemExpressionEnd(m_t, a, b) != b)
            continue; // a column, "*", "t.*", or an alias given
        // A column in parentheses, as in "Distinct(Grid_name)", keeps the column's name.
        if (m_t[a].type == TokenType::LParen && closing(a) == b - 1
            && ((n == 3 && m_t[a + 1].isName())
                || (n == 5 && m_t[a + 2].type == TokenType::Dot && m_t[a + 3].isName())))
            continue;
        // Only planned here, so the ranges of the other items stay right.
        insertBefore(b, {makeWord(QStringLiteral("AS")), makeToken(TokenType::Quoted, render(m_t, a, b))});
    }
    applyInsertions();
}

// The order matters: names are taken from the unchanged text, schema prefixes go before tables are
// read, and "+" becomes "||" before money arithmetic is looked for. A refused statement returns
// with `error` set and no statements. At least one token is needed, as m_t[0] is read without a
// test.
SqlTranslation TsqlRewriter::run()
{
    SqlTranslation out;
    nameExpressionColumns();
    dropSchemaPrefixes();
    collectTables();
    mapFunctions();
    QString error;
    if (!rewriteTop(&error)) {
        out.error = error;
        return out;
    }
    if (m_t[0].isWord("UPDATE")) {
        if (!rewriteUpdateFrom(&error)) {
            out.error = error;
            return out;
        }
        // The first reading may have listed the alias of "UPDATE o SET" as a table. The tokens now
        // name the real one, so tables and aliases are read again from nothing.
        m_aliases.clear();
        m_tables.clear();
        m_tableKeys.clear();
        collectTables();
    }
    rewriteConcatenation();
    rewriteMoneySums();
    rewriteMoneyComparisons();
    if (!rewriteDateComparisons(&error)) {
        out.error = error;
        return out;
    }
    normaliseWrites();
    // Read from the final tokens, with a new TsqlTypes, as the passes before have moved them.
    out.columnTypes = types().resultColumnTypes();
    out.statements << render(m_t);
    return out;
}

} // namespace sql
