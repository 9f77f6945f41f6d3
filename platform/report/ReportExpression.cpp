/*
 * Turns expression text into a tree of nodes and evaluates the tree over a scope that supplies
 * fields, names and totals. Parser descends recursively with one token held in m_tok: each level
 * takes its operands from the next tighter one, from OR through AND, NOT, comparison, sum, product
 * and unary minus down to single values. Evaluator walks the finished tree and reports a failure
 * as an empty optional with the message in the caller's string. Evaluation leaves the tree
 * unchanged, so an expression parsed once can be evaluated for row after row.
 */
#include "ReportExpression.h"

#include "ReportFormat.h"

#include <vector>

// `kind` decides which members count. `args` holds one operand for Not and Negate, two for Binary
// (left, right) and the arguments in order for Call.
struct ReportExpression::Node
{
    enum class Kind { Literal, Field, Name, Not, Negate, Binary, Call };
    Kind kind = Kind::Literal;
    ReportValue literal;
    // Names and datasets keep the spelling of the text; functions and the words AND and OR are
    // stored in upper case, so the evaluator can compare them exactly.
    QString a; // dataset, name, operator or function (upper case)
    QString b; // field
    std::vector<std::unique_ptr<Node>> args;
};

namespace {

using Node = ReportExpression::Node;

struct Token
{
    enum class Type { End, Number, Text, Ident, Op };
    Type type = Type::End;
    QString text;
    // Set for a name in double quotes, which isWord() then never takes for a keyword: "and" in
    // quotes is a name.
    bool quotedIdent = false;
};

class Parser
{
public:
    // Reads the first token at once, as the parse methods expect m_tok to hold the token they
    // start on.
    explicit Parser(const QString &text) : m_s(text) { next(); }

    std::unique_ptr<Node> parseAll(QString &error)
    {
        auto n = parseOr();
        // A complete expression followed by more is an error: `1 2` stops after the 1 and reports
        // the 2.
        if (n && m_tok.type != Token::Type::End)
            fail(QStringLiteral("Unexpected '%1'").arg(m_tok.text));
        // Tested even when a tree was built, because the tokenizer can fail behind a complete
        // expression: `1 #` yields the node for 1 and an error for the #.
        if (!m_error.isEmpty()) {
            error = m_error;
            return nullptr;
        }
        return n;
    }

private:
    void fail(const QString &message)
    {
        // The first message names the cause. In `1 + #` the bad character is reported, not the
        // unexpected end that follows from it.
        if (m_error.isEmpty())
            m_error = message;
    }

    void next()
    {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
        // The empty token has type End, so returning at the end of the text needs nothing more.
        m_tok = {};
        if (m_pos >= m_s.size())
            return;
        const QChar c = m_s[m_pos];
        if (c.isDigit()) {
            const qsizetype start = m_pos;
            // Takes digits and dots in any arrangement; parsePrimary() decides whether they form a
            // number.
            while (m_pos < m_s.size() && (m_s[m_pos].isDigit() || m_s[m_pos] == u'.'))
                ++m_pos;
            m_tok = {Token::Type::Number, m_s.mid(start, m_pos - start)};
        } else if (c == u'\'' || c == u'"') {
            // Single quotes make a text value, double quotes a name, which may then hold spaces or
            // signs.
            m_tok.type = c == u'\'' ? Token::Type::Text : Token::Type::Ident;
            m_tok.quotedIdent = c == u'"';
            m_tok.text = readQuoted(c);
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = m_pos;
            while (m_pos < m_s.size() && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == u'_'))
                ++m_pos;
            m_tok = {Token::Type::Ident, m_s.mid(start, m_pos - start)};
        } else {
            // Tried before the single characters, or `<=` would be split into `<` and `=`.
            static const char *const twoChar[] = {"<>", "<=", ">="};
            for (const char *op : twoChar) {
                if (m_s.mid(m_pos, 2) == QLatin1String(op)) {
                    m_tok = {Token::Type::Op, QLatin1String(op)};
                    m_pos += 2;
                    return;
                }
            }
            if (QStringLiteral("+-*/=<>(),.").contains(c)) {
                m_tok = {Token::Type::Op, QString(c)};
                ++m_pos;
            } else {
                fail(QStringLiteral("Unexpected character '%1'").arg(c));
                // Jumping to the end makes the next token End, so the parse winds up instead of
                // going on behind the bad character.
                m_pos = m_s.size();
            }
        }
    }

    // Called with m_pos on the opening quote and leaves it behind the closing one. A doubled quote
    // stands for one: 'it''s' gives it's.
    QString readQuoted(QChar quote)
    {
        QString out;
        ++m_pos;
        while (m_pos < m_s.size()) {
            if (m_s[m_pos] == quote) {
                if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == quote) {
                    out += quote;
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return out;
            }
            out += m_s[m_pos++];
        }
        fail(QStringLiteral("Unterminated quoted text"));
        return out;
    }

    // The type is tested too, so the text '+' is not taken for the operator.
    bool isOp(const char *op) const { return m_tok.type == Token::Type::Op && m_tok.text == QLatin1String(op); }
    bool isWord(const char *w) const
    {
        return m_tok.type == Token::Type::Ident && !m_tok.quotedIdent
               && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    static std::unique_ptr<Node> binary(const QString &op, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Binary;
        n->a = op;
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto l = parseAnd();
        // Each round makes the tree so far the left operand, so a chain groups from the left.
        while (l && isWord("or")) {
            next();
            auto r = parseAnd();
            if (!r)
                return nullptr;
            l = binary(QStringLiteral("OR"), std::move(l), std::move(r));
        }
        return l;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto l = parseNot();
        while (l && isWord("and")) {
            next();
            auto r = parseNot();
            if (!r)
                return nullptr;
            l = binary(QStringLiteral("AND"), std::move(l), std::move(r));
        }
        return l;
    }

    std::unique_ptr<Node> parseNot()
    {
        // Sits above comparison, so `not a = b` means not (a = b). The recursion allows a repeated
        // `not`.
        if (isWord("not")) {
            next();
            auto inner = parseNot();
            if (!inner)
                return nullptr;
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Not;
            n->args.push_back(std::move(inner));
            return n;
        }
        return parseCompare();
    }

    std::unique_ptr<Node> parseCompare()
    {
        auto l = parseSum();
        // Takes at most one comparison: in `a < b < c` the second `<` is left over and the caller
        // rejects it. Parentheses are needed to compare a result again.
        for (const char *op : {"=", "<>", "<=", ">=", "<", ">"}) {
            if (l && isOp(op)) {
                next();
                auto r = parseSum();
                if (!r)
                    return nullptr;
                return binary(QLatin1String(op), std::move(l), std::move(r));
            }
        }
        return l;
    }

    std::unique_ptr<Node> parseSum()
    {
        auto l = parseProduct();
        while (l && (isOp("+") || isOp("-"))) {
            // Copied before next() overwrites the token. Grouping from the left makes 10 - 4 - 3
            // equal (10 - 4) - 3 = 3.
            const QString op = m_tok.text;
            next();
            auto r = parseProduct();
            if (!r)
                return nullptr;
            l = binary(op, std::move(l), std::move(r));
        }
        return l;
    }

    std::unique_ptr<Node> parseProduct()
    {
        auto l = parseUnary();
        // Products are complete before parseSum() sees them, so 2 + 3 * 4 is 2 + 12 = 14.
        while (l && (isOp("*") || isOp("/"))) {
            const QString op = m_tok.text;
            next();
            auto r = parseUnary();
            if (!r)
                return nullptr;
            l = binary(op, std::move(l), std::move(r));
        }
        return l;
    }

    std::unique_ptr<Node> parseUnary()
    {
        // Binds tighter than the product, so `-a * b` negates `a` first.
        if (isOp("-")) {
            next();
            auto inner = parseUnary();
            if (!inner)
                return nullptr;
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Negate;
            n->args.push_back(std::move(inner));
            return n;
        }
        return parsePrimary();
    }

    // Steps past the current token, so it is called while m_tok is still the literal. The node's
    // kind is Literal by default.
    std::unique_ptr<Node> literal(ReportValue v)
    {
        auto n = std::make_unique<Node>();
        n->literal = std::move(v);
        next();
        return n;
    }

    std::unique_ptr<Node> parsePrimary()
    {
        switch (m_tok.type) {
        case Token::Type::End:
            fail(QStringLiteral("Unexpected end of expression"));
            return nullptr;
        case Token::Type::Number: {
            bool ok = false;
            // The type follows from the spelling: 7 becomes an integer, while digits too large for
            // 64 bits fall through to the attempts below.
            if (!m_tok.text.contains(u'.')) {
                const qint64 v = m_tok.text.toLongLong(&ok);
                if (ok)
                    return literal(v);
            }
            // Up to four decimals make a Currency if it can be parsed: 12.50 has two and
            // qualifies, 0.12345 has five and becomes a double.
            if (auto m = Currency::parse(m_tok.text); m && m_tok.text.section(u'.', 1).size() <= 4)
                return literal(*m);
            const double d = m_tok.text.toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("Bad number '%1'").arg(m_tok.text));
                return nullptr;
            }
            return literal(d);
        }
        case Token::Type::Text:
            return literal(m_tok.text);
        case Token::Type::Op:
            if (isOp("(")) {
                // Starts again at the loosest level, so parentheses may hold a whole expression.
                next();
                auto inner = parseOr();
                if (!inner)
                    return nullptr;
                if (!isOp(")")) {
                    fail(QStringLiteral("Missing ')'"));
                    return nullptr;
                }
                next();
                return inner;
            }
            fail(QStringLiteral("Unexpected '%1'").arg(m_tok.text));
            return nullptr;
        case Token::Type::Ident:
            return parseIdentifier();
        }
        return nullptr;
    }

    std::unique_ptr<Node> parseIdentifier()
    {
        if (isWord("true"))
            return literal(true);
        if (isWord("false"))
            return literal(false);
        if (isWord("null"))
            return literal(ReportValue());
        const QString name = m_tok.text;
        // The token after the name decides what it is: a dot makes it a dataset, an opening
        // parenthesis a function, anything else a plain name.
        next();
        auto n = std::make_unique<Node>();
        if (isOp(".")) {
            next();
            // Keywords are not looked for behind the dot, so a field called `and` or `null` needs
            // no quotes.
            if (m_tok.type != Token::Type::Ident) {
                fail(QStringLiteral("Field name expected after '%1.'").arg(name));
                return nullptr;
            }
            n->kind = Node::Kind::Field;
            n->a = name;
            n->b = m_tok.text;
            next();
            return n;
        }
        if (isOp("(")) {
            next();
            n->kind = Node::Kind::Call;
            n->a = name.toUpper();
            // An empty list is accepted here, as COUNT() needs; checkCall() judges the number of
            // arguments. After a comma another argument must follow.
            if (!isOp(")")) {
                while (true) {
                    auto arg = parseOr();
                    if (!arg)
                        return nullptr;
                    n->args.push_back(std::move(arg));
                    if (isOp(",")) {
                        next();
                        continue;
                    }
                    break;
                }
            }
            if (!isOp(")")) {
                fail(QStringLiteral("Missing ')' after the arguments of %1").arg(name));
                return nullptr;
            }
            next();
            return checkCall(std::move(n));
        }
        n->kind = Node::Kind::Name;
        n->a = name;
        return n;
    }

    // Rejects unknown functions and wrong argument counts while parsing, which lets
    // Evaluator::call() index `args` without checking.
    std::unique_ptr<Node> checkCall(std::unique_ptr<Node> n)
    {
        struct Arity
        {
            const char *name;
            int count;
        };
        // A function added here also needs its branch in Evaluator::call(), where a name not
        // tested for ends up as FORMATDATE.
        static const Arity known[] = {{"IIF", 3}, {"SUM", 1}, {"COUNT", 0}, {"FORMATFLOAT", 2}, {"FORMATDATE", 2}};
        for (const Arity &k : known) {
            if (n->a == QLatin1String(k.name)) {
                if (int(n->args.size()) != k.count) {
                    fail(QStringLiteral("%1 takes %2 argument(s)").arg(n->a).arg(k.count));
                    return nullptr;
                }
                return n;
            }
        }
        fail(QStringLiteral("Unknown function %1").arg(n->a));
        return nullptr;
    }

    QString m_s;
    qsizetype m_pos = 0;
    Token m_tok;
    QString m_error;
};

// Holds references to the scope and the error string, so it must not outlive either.
class Evaluator
{
public:
    Evaluator(const ExpressionScope &scope, QString &error) : m_scope(scope), m_error(error) {}

    // An empty optional means failure; a null ReportValue is an ordinary result and does not stop
    // the evaluation.
    std::optional<ReportValue> eval(const Node &n)
    {
        switch (n.kind) {
        case Node::Kind::Literal:
            return n.literal;
        case Node::Kind::Field:
            return m_scope.field(n.a, n.b, m_error);
        case Node::Kind::Name:
            return m_scope.name(n.a, m_error);
        case Node::Kind::Not: {
            auto v = eval(*n.args[0]);
            return v ? std::optional<ReportValue>(ReportValue(!v->toBool())) : std::nullopt;
        }
        case Node::Kind::Negate: {
            auto v = eval(*n.args[0]);
            // Computed as 0 - v, so negation follows the type rules and errors of subtraction.
            return v ? ReportValue::subtract(ReportValue(qint64(0)), *v, m_error) : std::nullopt;
        }
        case Node::Kind::Binary:
            return binary(n);
        case Node::Kind::Call:
            return call(n);
        }
        return std::nullopt;
    }

private:
    std::optional<ReportValue> binary(const Node &n)
    {
        auto l = eval(*n.args[0]);
        if (!l)
            return std::nullopt;
        // AND and OR stop once the left side settles the result; an error the right side would
        // raise does not appear then.
        if (n.a == QLatin1String("AND") && !l->toBool())
            return ReportValue(false);
        if (n.a == QLatin1String("OR") && l->toBool())
            return ReportValue(true);
        auto r = eval(*n.args[1]);
        if (!r)
            return std::nullopt;
        const QString &op = n.a;
        // Reached only when the left side left the result open, so the right side alone is the
        // answer.
        if (op == QLatin1String("AND") || op == QLatin1String("OR"))
            return ReportValue(r->toBool());
        if (op == QLatin1String("+"))
            return ReportValue::add(*l, *r, m_error);
        if (op == QLatin1String("-"))
            return ReportValue::subtract(*l, *r, m_error);
        if (op == QLatin1String("*"))
            return ReportValue::multiply(*l, *r, m_error);
        if (op == QLatin1String("/"))
            return ReportValue::divide(*l, *r, m_error);
        // The remaining operators are comparisons and need only the sign of one compare(); the
        // final return is `>=`.
        const int c = ReportValue::compare(*l, *r);
        if (op == QLatin1String("="))
            return ReportValue(c == 0);
        if (op == QLatin1String("<>"))
            return ReportValue(c != 0);
        if (op == QLatin1String("<"))
            return ReportValue(c < 0);
        if (op == QLatin1String(">"))
            return ReportValue(c > 0);
        if (op == QLatin1String("<="))
            return ReportValue(c <= 0);
        return ReportValue(c >= 0);
    }

    std::optional<ReportValue> call(const Node &n)
    {
        if (n.a == QLatin1String("IIF")) {
            auto c = eval(*n.args[0]);
            if (!c)
                return std::nullopt;
            // Only the chosen branch is evaluated: IIF(n = 0, 0, t / n) does not divide when n is
            // 0.
            return eval(*n.args[c->toBool() ? 1 : 2]);
        }
        if (n.a == QLatin1String("SUM") || n.a == QLatin1String("COUNT")) {
            const Node *arg = n.args.empty() ? nullptr : n.args[0].get();
            // Evaluates the argument over the scope passed in for a row, not over m_scope. COUNT
            // has no argument and gives 1 per row.
            auto rowValue = [arg](const ExpressionScope &row, QString &error) -> std::optional<ReportValue> {
                return arg ? Evaluator(row, error).eval(*arg) : std::optional<ReportValue>(ReportValue(qint64(1)));
            };
            return m_scope.aggregate(arg != nullptr, rowValue, m_error);
        }
        auto pattern = eval(*n.args[0]);
        // The value is skipped when the pattern failed, which keeps the pattern's message.
        auto value = pattern ? eval(*n.args[1]) : std::nullopt;
        if (!value)
            return std::nullopt;
        if (n.a == QLatin1String("FORMATFLOAT"))
            return ReportValue(ReportFormat::number(pattern->toText(), *value));
        return ReportValue(ReportFormat::date(pattern->toText(), *value));
    }

    const ExpressionScope &m_scope;
    QString &m_error;
};

// Searches at any depth, so IIF(a, SUM(b), 0) counts as an aggregate.
bool containsAggregate(const Node &n)
{
    if (n.kind == Node::Kind::Call && (n.a == QLatin1String("SUM") || n.a == QLatin1String("COUNT")))
        return true;
    for (const auto &a : n.args) {
        if (containsAggregate(*a))
            return true;
    }
    return false;
}

} // namespace

// Defined where Node is a complete type, as deleting the tree requires.
ReportExpression::~ReportExpression() = default;

std::shared_ptr<const ReportExpression> ReportExpression::parse(const QString &text, QString &error)
{
    Parser parser(text);
    auto root = parser.parseAll(error);
    if (!root)
        return nullptr;
    auto expr = std::shared_ptr<ReportExpression>(new ReportExpression);
    // The source text stays with the tree, so messages can quote the expression that failed.
    expr->m_text = text;
    expr->m_root = std::move(root);
    return expr;
}

std::optional<ReportValue> ReportExpression::evaluate(const ExpressionScope &scope, QString &error) const
{
    return Evaluator(scope, error).eval(*m_root);
}

bool ReportExpression::hasAggregate() const
{
    return m_root && containsAggregate(*m_root);
}

// The counterpart of readQuoted() for single quotes: doubling the inner ones keeps the text from
// ending early when it is parsed back.
QString ReportExpression::quoted(const QString &text)
{
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}
