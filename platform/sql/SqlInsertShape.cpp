// Taking the plain literals out of an INSERT's VALUES lists as bound values.
#include "SqlInsertShape.h"

#include "SqlTokenizer.h"

namespace sql {

namespace {

QVariant numberValue(const QString &text, bool negative)
{
    bool ok = false;
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'E')) {
        const qlonglong v = text.toLongLong(&ok);
        if (ok)
            return negative ? -v : v;
    }
    const double d = text.toDouble(&ok);
    return ok ? QVariant(negative ? -d : d) : QVariant();
}

} // namespace

bool insertShape(const QString &text, QString *shape, QVariantList *values)
{
    if (!text.startsWith(QLatin1String("insert"), Qt::CaseInsensitive))
        return false;
    Tokens t;
    QString error;
    if (!tokenize(text, &t, &error))
        return false;
    int i = 1;
    if (i < t.size() && t[i].isWord("INTO"))
        ++i;
    if (i >= t.size() || !t[i].isName())
        return false;
    ++i;
    if (i < t.size() && t[i].type == TokenType::Dot)
        return false; // schema-qualified: left to the dialect layer as it is
    if (i < t.size() && t[i].type == TokenType::LParen) {
        ++i;
        while (i < t.size() && t[i].type != TokenType::RParen) {
            if (t[i].type == TokenType::LParen)
                return false;
            ++i;
        }
        ++i;
    }
    if (i >= t.size() || !t[i].isWord("VALUES"))
        return false;
    ++i;
    Tokens out = t.mid(0, i);
    values->clear();
    while (i < t.size()) {
        if (t[i].type != TokenType::LParen)
            return false;
        out << t[i++];
        // Items of one row: a literal item becomes a marker, anything else stays.
        for (;;) {
            int end = i, depth = 0;
            while (end < t.size()
                   && !(depth == 0 && (t[end].type == TokenType::Comma || t[end].type == TokenType::RParen))) {
                if (t[end].type == TokenType::LParen)
                    ++depth;
                if (t[end].type == TokenType::RParen)
                    --depth;
                ++end;
            }
            if (end >= t.size())
                return false;
            QVariant literal;
            if (end - i == 1 && t[i].type == TokenType::String)
                literal = t[i].text;
            else if (end - i == 1 && t[i].type == TokenType::Number
                     && !t[i].text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                literal = numberValue(t[i].text, false);
            else if (end - i == 2 && t[i].isOp("-") && t[i + 1].type == TokenType::Number)
                literal = numberValue(t[i + 1].text, true);
            if (literal.isValid()) {
                values->append(literal);
                out << makeToken(TokenType::Param, QLatin1String(":hv") + QString::number(values->size()));
            } else {
                out += t.mid(i, end - i);
            }
            out << t[end];
            i = end + 1;
            if (t[end].type == TokenType::RParen)
                break;
        }
        if (i < t.size() && t[i].type == TokenType::Comma)
            out << t[i++];
        else if (i < t.size() && t[i].type == TokenType::Semicolon && i == t.size() - 1)
            ++i;
        else if (i < t.size())
            return false;
    }
    if (values->isEmpty())
        return false;
    *shape = render(out);
    return true;
}

} // namespace sql
