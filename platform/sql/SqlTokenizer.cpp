// The T-SQL tokenizer and the renderer of tokens as SQLite text.
#include "SqlTokenizer.h"

#include <algorithm>
#include <cstring>

namespace sql {

namespace {
// Declared ahead because makeWord uses it before its definition further down.
bool reservedWord(const QString &w);
}

// Only a Word matches, so the quoted name [select] is not taken for the keyword SELECT.
bool Token::isWord(const char *upperWord) const
{
    return type == TokenType::Word && text.compare(QLatin1String(upperWord), Qt::CaseInsensitive) == 0;
}

// Leaves `keyword` false even for a Word; makeWord is the one that looks the text up in the
// reserved words.
Token makeToken(TokenType type, const QString &text, bool spaceBefore)
{
    Token t;
    t.type = type;
    t.text = text;
    t.spaceBefore = spaceBefore;
    return t;
}

// `open` must be the index of the "(" itself, as it brings the depth to 1. In "( a ( b ) )" with
// open 0 the depth goes 1, 2, 1, 0 and the result is 5.
int closingParen(const Tokens &t, int open)
{
    int depth = 0;
    for (int i = open; i < t.size(); ++i) {
        if (t[i].type == TokenType::LParen)
            ++depth;
        else if (t[i].type == TokenType::RParen && --depth == 0)
            return i;
    }
    // For an empty list this is -1.
    return int(t.size()) - 1;
}

// In "f(a,b),c" the comma at index 3 is at depth 1 and is passed over; the result is 6. Returning
// `end` when there is none lets a caller treat [from, result) as one list item in both cases.
int topLevelComma(const Tokens &t, int from, int end)
{
    int depth = 0;
    for (int i = from; i < end; ++i) {
        if (depth == 0 && t[i].type == TokenType::Comma)
            return i;
        if (t[i].type == TokenType::LParen)
            ++depth;
        else if (t[i].type == TokenType::RParen)
            --depth;
    }
    return end;
}

// Gives a word built in code the same `keyword` mark that tokenize gives a word it reads.
Token makeWord(const QString &text, bool spaceBefore)
{
    Token t = makeToken(TokenType::Word, text, spaceBefore);
    t.keyword = reservedWord(text);
    return t;
}

namespace {

bool reservedWord(const QString &w)
{
    // Sorted, so a word is found by binary search on its lower-case Latin-1 form.
    static const char *const words[] = {
        "all",    "and",      "as",    "asc",    "between",   "by",     "case",   "collate", "cross", "delete",
        "desc",   "distinct", "else",  "end",    "escape",    "except", "exists", "from",    "full",  "group",
        "having", "in",       "inner", "insert", "intersect", "into",   "is",     "join",    "left",  "like",
        "limit",  "not",      "null",  "on",     "or",        "order",  "outer",  "percent", "right", "select",
        "set",    "then",     "top",   "union",  "update",    "values", "when",   "where",   "with"};
    const qsizetype n = w.size();
    // The bounds are the shortest and longest words of the table, "as" and "intersect", and `buf`
    // holds nine letters and the closing zero. A longer word in the table needs both changed.
    if (n < 2 || n > 9)
        return false;
    char buf[10];
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = w[i].unicode();
        // Only ASCII letters are folded, by adding 32 ('F' 70 becomes 'f' 102). Any other
        // character rules the word out at once, as the table has letters only.
        if (c >= u'A' && c <= u'Z')
            buf[i] = char(c + 32);
        else if (c >= u'a' && c <= u'z')
            buf[i] = char(c);
        else
            return false;
    }
    buf[n] = 0;
    // The search gives the first entry not less than the word, which need not be equal: "offset"
    // stops at "on", so the comparison below decides. An entry out of strcmp order could make
    // other words unfindable.
    const auto it = std::lower_bound(std::begin(words), std::end(words), buf,
                                     [](const char *a, const char *b) { return strcmp(a, b) < 0; });
    return it != std::end(words) && strcmp(*it, buf) == 0;
}

// Letters outside ASCII count too. A digit, "@" or "$" may continue a word but not start one:
// those begin a number or a parameter marker.
bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'#';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@';
}

// Reads a literal closed by `close`, where a doubled `close` stands for itself.
bool readQuoted(const QString &s, int &i, QChar close, QString *value)
{
    // On entry `i` stands on the opening quote; on success it is left just past the closing one.
    ++i;
    value->clear();
    while (i < s.size()) {
        if (s[i] == close) {
            // The look ahead tells a doubled quote from the end: 'it''s' yields it's, and the last
            // quote closes because no second one follows it.
            if (i + 1 < s.size() && s[i + 1] == close) {
                value->append(close);
                i += 2;
                continue;
            }
            ++i;
            return true;
        }
        value->append(s[i++]);
    }
    // The text ended first. `value` keeps what was read, which tokenize quotes in its message.
    return false;
}

// tokenize tries these before single characters, so "<=" becomes one token and not "<" followed by
// "=".
const char *const twoCharOps[] = {"<>", "!=", "<=", ">=", "!<", "!>", "||", "==", "<<", ">>"};

} // namespace

// One pass over the text in which the order of the tests matters: comments before operators,
// N'...' before words, numbers before the dot. On failure `out` still holds the tokens read so
// far, so a caller must go by the return value.
bool tokenize(const QString &s, Tokens *out, QString *error)
{
    out->clear();
    int i = 0;
    const int n = s.size();
    out->reserve(n / 4 + 8); // a token every few characters: one allocation for most texts
    bool space = false;
    // `space` describes the gap before the next token, so it is used up by the token pushed here.
    auto push = [&](TokenType type, const QString &text) {
        out->append(makeToken(type, text, space));
        space = false;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            space = true;
            ++i;
            continue;
        }
        // Has to come before the operators, or "--" would be read as two minus signs. The newline
        // is left for the next round, which skips it as space.
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            space = true;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) {
                *error = QStringLiteral("Unterminated comment");
                return false;
            }
            i = end + 2;
            space = true;
            continue;
        }
        QString value;
        // The N prefix counts only when the quote follows directly. Tested before words, since N
        // would otherwise become a word of its own; the prefix is dropped from the token.
        if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'')) {
            if (c != u'\'')
                ++i;
            if (!readQuoted(s, i, u'\'', &value)) {
                *error = QStringLiteral("Unclosed quotation mark after the character string '%1'").arg(value.left(40));
                return false;
            }
            push(TokenType::String, value);
            continue;
        }
        if (c == u'"' || c == u'[' || c == u'`') {
            // A bracket has a different closing character, the other two close with themselves.
            // Doubling works on the closing one: [a]]b] is the name a]b.
            const QChar close = c == u'[' ? u']' : c;
            if (!readQuoted(s, i, close, &value)) {
                *error = QStringLiteral("Unclosed quoted name %1%2").arg(c).arg(value.left(40));
                return false;
            }
            push(TokenType::Quoted, value);
            continue;
        }
        // A dot followed by a digit starts a number, so .5 is one token; other dots reach the
        // switch below.
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            const int start = i;
            if (c == u'0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
                i += 2;
                while (i < n && isxdigit(s[i].toLatin1()))
                    ++i;
            } else {
                while (i < n && (s[i].isDigit() || s[i] == u'.'))
                    ++i;
                // The exponent is taken only when a digit follows it, with or without a sign. 1e5
                // is one number, while in 2e+x the number ends at 2 and "e", "+" and "x" become
                // separate tokens.
                if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                    int j = i + 1;
                    if (j < n && (s[j] == u'+' || s[j] == u'-'))
                        ++j;
                    if (j < n && s[j].isDigit()) {
                        i = j;
                        while (i < n && s[i].isDigit())
                            ++i;
                    }
                }
            }
            push(TokenType::Number, s.mid(start, i - start));
            continue;
        }
        if (isWordStart(c)) {
            const int start = i;
            while (i < n && isWordChar(s[i]))
                ++i;
            push(TokenType::Word, s.mid(start, i - start));
            out->last().keyword = reservedWord(out->last().text);
            continue;
        }
        // A lone "?" is a complete marker. As "@" is also a word character, a name with two of
        // them in front, such as @@x, stays one token.
        if (c == u'?' || c == u':' || c == u'@' || c == u'$') {
            const int start = i++;
            while (i < n && isWordChar(s[i]))
                ++i;
            push(TokenType::Param, s.mid(start, i - start));
            continue;
        }
        switch (c.unicode()) {
        case u'(':
            push(TokenType::LParen, QStringLiteral("("));
            ++i;
            continue;
        case u')':
            push(TokenType::RParen, QStringLiteral(")"));
            ++i;
            continue;
        case u',':
            push(TokenType::Comma, QStringLiteral(","));
            ++i;
            continue;
        case u';':
            push(TokenType::Semicolon, QStringLiteral(";"));
            ++i;
            continue;
        case u'.':
            push(TokenType::Dot, QStringLiteral("."));
            ++i;
            continue;
        default:
            break;
        }
        // Before a two-character operator is accepted both characters are compared, so "<"
        // followed by a letter falls through to the single operators.
        bool two = false;
        if (i + 1 < n) {
            const QString pair = s.mid(i, 2);
            for (const char *op : twoCharOps)
                if (pair == QLatin1String(op)) {
                    two = true;
                    break;
                }
        }
        if (two) {
            push(TokenType::Operator, s.mid(i, 2));
            i += 2;
            continue;
        }
        if (QStringLiteral("=<>+-*/%&|^~!").contains(c)) {
            push(TokenType::Operator, QString(c));
            ++i;
            continue;
        }
        *error = QStringLiteral("Incorrect syntax near '%1'").arg(c);
        return false;
    }
    return true;
}

namespace {

// `text` between `quote`s, each quote in it doubled.
void appendQuoted(QString &out, const QString &text, QChar quote)
{
    out += quote;
    // Copies whole stretches up to and including each quote, then adds the second one. For it's in
    // single quotes the pieces are it', another quote, and s, giving 'it''s'.
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(quote); at >= 0; at = text.indexOf(quote, from)) {
        out += QStringView(text).sliced(from, at + 1 - from);
        out += quote;
        from = at + 1;
    }
    out += QStringView(text).sliced(from);
    out += quote;
}

// Appends to the caller's string, so render builds its text without a temporary string per token.
// "Not less than" and "not greater than" become the operators SQLite has for them.
void appendToken(QString &out, const Token &t)
{
    switch (t.type) {
    case TokenType::Quoted:
        appendQuoted(out, t.text, QLatin1Char('"'));
        return;
    case TokenType::String:
        appendQuoted(out, t.text, QLatin1Char('\''));
        return;
    case TokenType::Operator:
        if (t.text == QLatin1String("!<")) {
            out += QLatin1String(">=");
            return;
        }
        if (t.text == QLatin1String("!>")) {
            out += QLatin1String("<=");
            return;
        }
        out += t.text;
        return;
    default:
        out += t.text;
        return;
    }
}

} // namespace

// Gives one token the same text as appendToken, as a string of its own; a change to the spelling
// of a token belongs in both.
QString renderToken(const Token &t)
{
    switch (t.type) {
    case TokenType::Quoted:
        return QLatin1Char('"') + QString(t.text).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    case TokenType::String:
        return QLatin1Char('\'') + QString(t.text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    case TokenType::Operator:
        if (t.text == QLatin1String("!<"))
            return QStringLiteral(">=");
        if (t.text == QLatin1String("!>"))
            return QStringLiteral("<=");
        return t.text;
    default:
        return t.text;
    }
}

QString render(const Tokens &tokens, int from, int to)
{
    // A negative `to`, the default, means up to the last token, and one past the end is cut back
    // to it.
    if (to < 0 || to > tokens.size())
        to = tokens.size();
    auto wordish = [](TokenType t) {
        return t == TokenType::Word || t == TokenType::Number || t == TokenType::Param || t == TokenType::Quoted
               || t == TokenType::String;
    };
    QString out;
    // An estimate: three extra characters per token cover two quotes and a space. Doubled quotes
    // can exceed it, and the string then grows as usual.
    qsizetype length = 0;
    for (int i = from; i < to; ++i)
        length += tokens[i].text.size() + 3;
    out.reserve(length);
    for (int i = from; i < to; ++i) {
        const Token &t = tokens[i];
        if (i > from) {
            const TokenType prev = tokens[i - 1].type;
            // A dot takes no space on either side, even where the source had one: "a . b" is
            // rendered as a.b.
            const bool tight = prev == TokenType::Dot || t.type == TokenType::Dot;
            // Tokens inserted or moved by the dialect layer may lack spaceBefore, yet two words
            // must not run together. The same holds for operators: "-" followed by "-" without a
            // space would start a comment in SQLite and swallow the rest of the line.
            const bool needed =
                (wordish(prev) && wordish(t.type)) || (prev == TokenType::Operator && t.type == TokenType::Operator);
            if (!tight && (t.spaceBefore || needed))
                out += QLatin1Char(' ');
        }
        appendToken(out, t);
    }
    return out;
}

} // namespace sql
