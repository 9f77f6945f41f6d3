// Taking the plain literals out of an INSERT's VALUES lists as bound values.
// One scan over the text: the shape is the text itself with each literal's
// characters replaced by its marker, so no token is copied out of it; the
// lexemes are those of the tokenizer (SqlTokenizer.cpp), read in place.
#include "SqlInsertShape.h"

#include <array>
#include <charconv>

namespace sql {

namespace {

enum class Kind { End, Bad, Word, Quoted, String, Number, Param, Operator, LParen, RParen, Comma, Semicolon, Dot };

// A lexeme: its kind and where it stands in the text.
struct Lexeme
{
    Kind kind = Kind::End;
    qsizetype from = 0, to = 0;
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'#';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@';
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

class Scanner
{
public:
    explicit Scanner(QStringView text) : m_s(text) {}

    // The next lexeme after spaces and comments; Bad where the tokenizer
    // would fail (an unterminated literal, name or comment, a stray sign).
    Lexeme next()
    {
        if (!skipBlanks())
            return {Kind::Bad, m_i, m_i};
        const qsizetype from = m_i;
        if (m_i >= n())
            return {Kind::End, from, from};
        const Kind kind = read();
        return {kind, from, m_i};
    }

private:
    qsizetype n() const { return m_s.size(); }
    QChar at(qsizetype i) const { return i < n() ? m_s[i] : QChar(); }

    bool skipBlanks()
    {
        while (m_i < n()) {
            const QChar c = m_s[m_i];
            if (c.isSpace()) {
                ++m_i;
            } else if (c == u'-' && at(m_i + 1) == u'-') {
                while (m_i < n() && m_s[m_i] != u'\n')
                    ++m_i;
            } else if (c == u'/' && at(m_i + 1) == u'*') {
                const qsizetype end = m_s.indexOf(u"*/", m_i + 2);
                if (end < 0)
                    return false;
                m_i = end + 2;
            } else {
                return true;
            }
        }
        return true;
    }

    // Past a literal closed by `close`, where a doubled `close` stands for itself.
    bool skipQuoted(QChar close)
    {
        for (++m_i; m_i < n(); ++m_i)
            if (m_s[m_i] == close) {
                if (at(m_i + 1) != close) {
                    ++m_i;
                    return true;
                }
                ++m_i;
            }
        return false;
    }

    void skipNumber()
    {
        if (m_s[m_i] == u'0' && (at(m_i + 1) == u'x' || at(m_i + 1) == u'X')) {
            for (m_i += 2; m_i < n() && isHexDigit(m_s[m_i]);)
                ++m_i;
            return;
        }
        while (m_i < n() && (m_s[m_i].isDigit() || m_s[m_i] == u'.'))
            ++m_i;
        if (at(m_i) == u'e' || at(m_i) == u'E') {
            qsizetype j = m_i + 1;
            if (at(j) == u'+' || at(j) == u'-')
                ++j;
            if (at(j).isDigit())
                for (m_i = j; m_i < n() && m_s[m_i].isDigit();)
                    ++m_i;
        }
    }

    Kind read()
    {
        const QChar c = m_s[m_i];
        if (c == u'\'' || ((c == u'N' || c == u'n') && at(m_i + 1) == u'\'')) {
            if (c != u'\'')
                ++m_i;
            return skipQuoted(u'\'') ? Kind::String : Kind::Bad;
        }
        if (c == u'"' || c == u'[' || c == u'`')
            return skipQuoted(c == u'[' ? u']' : c) ? Kind::Quoted : Kind::Bad;
        if (c.isDigit() || (c == u'.' && at(m_i + 1).isDigit())) {
            skipNumber();
            return Kind::Number;
        }
        if (isWordStart(c) || c == u'?' || c == u':' || c == u'@' || c == u'$') {
            const bool word = isWordStart(c);
            for (++m_i; m_i < n() && isWordChar(m_s[m_i]);)
                ++m_i;
            return word ? Kind::Word : Kind::Param;
        }
        ++m_i;
        switch (c.unicode()) {
        case u'(':
            return Kind::LParen;
        case u')':
            return Kind::RParen;
        case u',':
            return Kind::Comma;
        case u';':
            return Kind::Semicolon;
        case u'.':
            return Kind::Dot;
        default:
            break;
        }
        static constexpr std::array<const char16_t *, 10> twoCharOps{u"<>", u"!=", u"<=", u">=", u"!<",
                                                                     u"!>", u"||", u"==", u"<<", u">>"};
        for (const char16_t *op : twoCharOps)
            if (c == QChar(op[0]) && at(m_i) == QChar(op[1])) {
                ++m_i;
                return Kind::Operator;
            }
        return QStringView(u"=<>+-*/%&|^~!").contains(c) ? Kind::Operator : Kind::Bad;
    }

    QStringView m_s;
    qsizetype m_i = 0;
};

// The value of a string literal: its text between the quotes, doubled quotes single.
QString stringValue(QStringView lexeme)
{
    if (lexeme.front() != u'\'')
        lexeme = lexeme.sliced(1); // N'…'
    lexeme = lexeme.sliced(1, lexeme.size() - 2);
    QString value = lexeme.toString();
    if (lexeme.contains(u'\''))
        value.replace(QLatin1String("''"), QLatin1String("'"));
    return value;
}

// The value of a decimal number literal, read as the C locale reads it;
// invalid for one the engine reads otherwise (hex) or that is no number.
QVariant numberValue(QStringView text, bool negative)
{
    if (text.size() > 1 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        return {};
    char digits[64];
    if (text.size() >= qsizetype(sizeof digits))
        return {};
    bool integer = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7f)
            return {}; // digits of another script
        digits[i] = char(c);
        integer = integer && c >= u'0' && c <= u'9';
    }
    const char *const end = digits + text.size();
    if (integer) {
        qlonglong v = 0;
        const auto [at, error] = std::from_chars(digits, end, v);
        if (error == std::errc() && at == end)
            return negative ? -v : v;
    }
    double d = 0;
    const auto [at, error] = std::from_chars(digits, end, d);
    if (error != std::errc() || at != end)
        return {};
    return negative ? -d : d;
}

bool isWord(QStringView text, const Lexeme &l, QLatin1StringView word)
{
    return l.kind == Kind::Word && text.sliced(l.from, l.to - l.from).compare(word, Qt::CaseInsensitive) == 0;
}

// Appends the marker of the `index`th value (":hv1", ":hv2" …).
void appendMarker(QString &out, qsizetype index)
{
    char16_t marker[24];
    int at = std::size(marker);
    do {
        marker[--at] = char16_t(u'0' + index % 10);
        index /= 10;
    } while (index > 0);
    marker[--at] = u'v';
    marker[--at] = u'h';
    marker[--at] = u':';
    out += QStringView(marker + at, qsizetype(std::size(marker)) - at);
}

// One item of a VALUES row, from after its "(" or "," to its closing "," or
// ")" at depth 0: its literal value, if it is a plain literal, and the span
// the marker replaces. False when the text ends inside the item.
bool readItem(QStringView text, Scanner &scan, Lexeme first, QVariant *literal, Lexeme *span, Lexeme *close)
{
    Lexeme second, l = first;
    int count = 0, depth = 0;
    while (!(depth == 0 && (l.kind == Kind::Comma || l.kind == Kind::RParen))) {
        if (l.kind == Kind::End || l.kind == Kind::Bad)
            return false;
        if (l.kind == Kind::LParen)
            ++depth;
        if (l.kind == Kind::RParen)
            --depth;
        if (++count == 2)
            second = l;
        l = scan.next();
    }
    *close = l;
    const auto lexemeText = [&](const Lexeme &x) { return text.sliced(x.from, x.to - x.from); };
    if (count == 1 && first.kind == Kind::String)
        *literal = stringValue(lexemeText(first));
    else if (count == 1 && first.kind == Kind::Number)
        *literal = numberValue(lexemeText(first), false);
    else if (count == 2 && first.kind == Kind::Operator && lexemeText(first) == u"-" && second.kind == Kind::Number)
        *literal = numberValue(lexemeText(second), true);
    *span = {first.kind, first.from, count == 2 ? second.to : first.to};
    return true;
}

} // namespace

bool insertShape(const QString &text, QString *shape, QVariantList *values)
{
    if (!text.startsWith(QLatin1String("insert"), Qt::CaseInsensitive))
        return false;
    Scanner scan(text);
    Lexeme l = scan.next();
    if (!isWord(text, l, QLatin1String("INSERT")))
        return false;
    l = scan.next();
    if (isWord(text, l, QLatin1String("INTO")))
        l = scan.next();
    if (l.kind != Kind::Word && l.kind != Kind::Quoted)
        return false;
    l = scan.next();
    if (l.kind == Kind::Dot)
        return false; // schema-qualified: left to the dialect layer as it is
    if (l.kind == Kind::LParen) {
        for (l = scan.next(); l.kind != Kind::RParen; l = scan.next())
            if (l.kind == Kind::LParen || l.kind == Kind::End || l.kind == Kind::Bad)
                return false;
        l = scan.next();
    }
    if (!isWord(text, l, QLatin1String("VALUES")))
        return false;
    values->clear();
    values->reserve(16);
    QString out;
    out.reserve(text.size() + 16);
    qsizetype copied = 0; // the text before this is in `out`
    for (l = scan.next();;) {
        if (l.kind != Kind::LParen)
            return false;
        // Items of one row: a literal item becomes a marker, anything else stays.
        Lexeme close;
        do {
            QVariant literal;
            Lexeme span;
            if (!readItem(text, scan, scan.next(), &literal, &span, &close))
                return false;
            if (literal.isValid()) {
                values->append(std::move(literal));
                out += QStringView(text).sliced(copied, span.from - copied);
                appendMarker(out, values->size());
                copied = span.to;
            }
        } while (close.kind != Kind::RParen);
        out += QStringView(text).sliced(copied, close.to - copied);
        copied = close.to;
        l = scan.next();
        if (l.kind == Kind::Comma) {
            l = scan.next();
            continue;
        }
        if (l.kind == Kind::Semicolon)
            l = scan.next();
        if (l.kind != Kind::End)
            return false;
        break;
    }
    if (values->isEmpty())
        return false;
    *shape = std::move(out);
    return true;
}

} // namespace sql
