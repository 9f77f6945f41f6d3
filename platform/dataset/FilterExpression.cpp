/*
 * Compiles a filter text into a tree of nodes once, then evaluates that tree against whatever
 * record the dataset currently stands on. Lexer cuts the text into tokens, Parser builds the nodes
 * by recursive descent and binds each comparison to its Field, and evaluate walks the result.
 * Literals are converted while parsing, so a malformed text or an unconvertible literal fails in
 * the constructor and not in the middle of a scan. The nodes point at the dataset's own fields, so
 * those fields must outlive the expression.
 */
#include "FilterExpression.h"

#include "ClientDataSet.h"
#include "DatabaseError.h"

#include <QRegularExpression>

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like, IsNull, IsNotNull, And, Or, Not };

struct Token
{
    enum Kind { Name, Text, Number, Symbol, End } kind = End;
    QString text;
};

class Lexer
{
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    // Skips blanks and returns one token; at the end of the text it returns a default Token, whose
    // kind is End, however often it is called.
    Token next()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        if (m_pos >= m_text.size())
            return {};
        const QChar c = m_text[m_pos];
        if (c == u'\'')
            return quoted();
        // Brackets let a field name contain blanks or other characters that would end a plain
        // name. They are dropped from the token, and a missing "]" is an error.
        if (c == u'[') {
            const int close = m_text.indexOf(u']', m_pos);
            if (close < 0)
                fail();
            Token t{Token::Name, m_text.mid(m_pos + 1, close - m_pos - 1)};
            m_pos = close + 1;
            return t;
        }
        // A "-" or "." opens a number only when a digit follows, so "-5" and ".5" are numbers
        // while a lone "-" drops through to fail.
        if (c.isDigit() || ((c == u'-' || c == u'.') && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit()))
            return run(
                Token::Number, [](QChar ch) { return ch.isDigit() || ch == u'.'; }, 1);
        if (c.isLetter() || c == u'_')
            return run(
                Token::Name, [](QChar ch) { return ch.isLetterOrNumber() || ch == u'_' || ch == u'.'; }, 0);
        // The two-character operators must stay ahead of the one-character ones; otherwise "<="
        // would be read as "<" followed by "=".
        for (const char *op : {"<>", "<=", ">=", "=", "<", ">", "(", ")"}) {
            const QString s = QString::fromLatin1(op);
            if (m_text.mid(m_pos, s.size()) == s) {
                m_pos += int(s.size());
                return {Token::Symbol, s};
            }
        }
        fail();
    }

    [[noreturn]] void fail() const
    {
        raiseDatabaseError(QStringLiteral("Invalid filter expression: %1").arg(m_text),
                           QStringLiteral("تعبير التصفية غير صحيح: %1").arg(m_text));
    }

private:
    // Reads a literal in single quotes, where a doubled quote stands for one quote: 'O''Brien'
    // gives O'Brien. Reaching the end of the text without a closing quote is an error.
    Token quoted()
    {
        QString out;
        ++m_pos;
        while (m_pos < m_text.size()) {
            if (m_text[m_pos] == u'\'') {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\'') {
                    out += u'\'';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return {Token::Text, out};
            }
            out += m_text[m_pos++];
        }
        fail();
    }

    // Takes the first characters without asking pred, then goes on while pred holds. Numbers pass
    // 1 so that a leading "-", which pred would refuse, is kept.
    template <class Pred>
    Token run(Token::Kind kind, Pred pred, int first)
    {
        const int start = m_pos;
        m_pos += first;
        while (m_pos < m_text.size() && pred(m_text[m_pos]))
            ++m_pos;
        return {kind, m_text.mid(start, m_pos - start)};
    }

    QString m_text;
    int m_pos = 0;
};

} // namespace

// And and Or use both children, Not uses only left, and the comparisons use field with stored,
// text or like, depending on the operator and the field's storage. The field pointer is borrowed,
// not owned.
struct FilterExpression::Node
{
    Op op = Op::Eq;
    Field *field = nullptr;
    QVariant stored; // the literal in the field's stored form
    QString text; // the literal, for a field stored as text
    QRegularExpression like;
    std::unique_ptr<Node> left, right;
};

namespace {

// m_token is the one token of lookahead: the constructor loads it, and each rule leaves it on the
// first token it did not consume. Precedence comes from the call order orExpr, andExpr, notExpr,
// so "A = 1 Or B = 2 And C = 3" groups as A = 1 Or (B = 2 And C = 3).
class Parser
{
public:
    Parser(const QString &text, const ClientDataSet &dataSet) : m_lexer(text), m_dataSet(dataSet) { advance(); }

    std::unique_ptr<FilterExpression::Node> parse()
    {
        auto node = orExpr();
        // Anything left over is an error, so "A = 1 B = 2" is refused instead of being cut short
        // after the first comparison. An empty text fails earlier, in comparison, which needs a
        // name.
        if (m_token.kind != Token::End)
            m_lexer.fail();
        return node;
    }

private:
    using NodePtr = std::unique_ptr<FilterExpression::Node>;

    void advance() { m_token = m_lexer.next(); }
    bool keyword(const char *word) const
    {
        return m_token.kind == Token::Name && m_token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    NodePtr join(Op op, NodePtr left, NodePtr right)
    {
        auto n = std::make_unique<FilterExpression::Node>();
        n->op = op;
        n->left = std::move(left);
        n->right = std::move(right);
        return n;
    }

    NodePtr orExpr()
    {
        NodePtr node = andExpr();
        while (keyword("or")) {
            advance();
            // The tree built so far becomes the left child, so a chain groups from the left and is
            // evaluated in the order it was written.
            node = join(Op::Or, std::move(node), andExpr());
        }
        return node;
    }

    NodePtr andExpr()
    {
        NodePtr node = notExpr();
        while (keyword("and")) {
            advance();
            node = join(Op::And, std::move(node), notExpr());
        }
        return node;
    }

    // Not binds tighter than And: "Not A = 1 And B = 2" negates only the first comparison. The
    // rule calls itself, so Not may be repeated.
    NodePtr notExpr()
    {
        if (keyword("not")) {
            advance();
            return join(Op::Not, notExpr(), nullptr);
        }
        if (m_token.kind == Token::Symbol && m_token.text == u"(") {
            advance();
            NodePtr node = orExpr();
            if (!(m_token.kind == Token::Symbol && m_token.text == u")"))
                m_lexer.fail();
            advance();
            return node;
        }
        return comparison();
    }

    // Reads a field name followed by Is [Not] Null, Like with a quoted text, or an operator with a
    // literal. The field must be on the left.
    NodePtr comparison()
    {
        if (m_token.kind != Token::Name)
            m_lexer.fail();
        auto n = std::make_unique<FilterExpression::Node>();
        n->field = &m_dataSet.FieldByName(m_token.text);
        advance();
        if (keyword("is")) {
            advance();
            n->op = Op::IsNull;
            if (keyword("not")) {
                n->op = Op::IsNotNull;
                advance();
            }
            if (!keyword("null"))
                m_lexer.fail();
            advance();
            return n;
        }
        if (keyword("like")) {
            advance();
            if (m_token.kind != Token::Text)
                m_lexer.fail();
            n->op = Op::Like;
            QString pattern;
            // Translates the Like pattern one character at a time and escapes the rest, so a "."
            // in the filter matches only a dot. 'a.b%' becomes a\.b.*, and the anchoring makes it
            // cover the whole value.
            for (QChar c : m_token.text)
                pattern += c == u'%'   ? QStringLiteral(".*")
                           : c == u'_' ? QStringLiteral(".")
                                       : QRegularExpression::escape(QString(c));
            n->like = QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
            advance();
            return n;
        }
        static const std::pair<const char16_t *, Op> ops[] = {{u"=", Op::Eq}, {u"<>", Op::Ne}, {u"<", Op::Lt},
                                                              {u">", Op::Gt}, {u"<=", Op::Le}, {u">=", Op::Ge}};
        bool found = false;
        for (const auto &[text, op] : ops)
            if (m_token.kind == Token::Symbol && m_token.text == QString::fromUtf16(text)) {
                n->op = op;
                found = true;
            }
        if (!found)
            m_lexer.fail();
        advance();
        QVariant literal;
        if (m_token.kind == Token::Text || m_token.kind == Token::Number)
            literal = m_token.text;
        else if (keyword("true") || keyword("false"))
            literal = keyword("true");
        else
            m_lexer.fail();
        // Converting here, once, spares evaluate from doing so for each record. Numbers arrive as
        // their text, and toStored of the field turns them into its own stored form.
        n->stored = n->field->storageKind() == StorageKind::Text ? literal.toString() : n->field->toStored(literal);
        if (n->field->storageKind() == StorageKind::Text)
            n->text = literal.toString();
        advance();
        return n;
    }

    Lexer m_lexer;
    const ClientDataSet &m_dataSet;
    Token m_token;
};

// Returns a negative, zero or positive result. The numbers are compared, not subtracted, because a
// difference of two 64-bit values can overflow.
int compareStored(const QVariant &a, const QVariant &b, StorageKind kind)
{
    switch (kind) {
    case StorageKind::Int32:
    case StorageKind::Int64: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case StorageKind::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case StorageKind::Text:
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    }
    return 0;
}

// And and Or stop as soon as the left side decides the result. The remaining operators read the
// field, so the answer holds only for the record that is active during the call.
bool evaluate(const FilterExpression::Node &n)
{
    switch (n.op) {
    case Op::And:
        return evaluate(*n.left) && evaluate(*n.right);
    case Op::Or:
        return evaluate(*n.left) || evaluate(*n.right);
    case Op::Not:
        return !evaluate(*n.left);
    case Op::IsNull:
        return n.field->IsNull();
    case Op::IsNotNull:
        return !n.field->IsNull();
    default:
        break;
    }
    // A Null field fails each comparison, "<>" and Like included; only Is Null finds it. A Not
    // around such a comparison therefore accepts the record.
    if (n.field->IsNull())
        return false;
    // Like matches the field's text whatever its storage, so it can also be used on a number.
    if (n.op == Op::Like)
        return n.like.match(n.field->AsString()).hasMatch();
    // A text is compared where the dataset holds it: a filter reads every record.
    const int c = n.field->storageKind() == StorageKind::Text
                      ? QString::compare(n.field->AsString(), n.text, Qt::CaseInsensitive)
                      : compareStored(n.field->toStored(n.field->AsVariant()), n.stored, n.field->storageKind());
    switch (n.op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Gt:
        return c > 0;
    case Op::Le:
        return c <= 0;
    case Op::Ge:
        return c >= 0;
    default:
        return false;
    }
}

} // namespace

FilterExpression::FilterExpression(const QString &text, const ClientDataSet &dataSet)
    : m_root(Parser(text, dataSet).parse())
{}

// Defined here because unique_ptr needs the complete Node to delete it, and the header only
// declares that type.
FilterExpression::~FilterExpression() = default;

bool FilterExpression::accepts() const
{
    return evaluate(*m_root);
}
