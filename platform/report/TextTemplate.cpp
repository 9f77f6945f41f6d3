/*
 * Splits a text into literal and expression parts once, then joins the parts with evaluated,
 * formatted values at each expansion. A part without an expression is a literal, and empty
 * literals are never stored. That rule lets a text of one lone expression be recognised by its
 * single part, whose raw value the caller can receive besides the text.
 */
#include "TextTemplate.h"

#include "ReportFormat.h"

namespace {

// Index of the "]" closing the bracket opened before `from`, or -1.
qsizetype closingBracket(const QString &text, qsizetype from)
{
    // Brackets within quotes do not count, so in [f("]")] the last one closes.
    int depth = 1;
    QChar quote;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'[')
            ++depth;
        else if (c == u']' && --depth == 0)
            return i;
    }
    return -1;
}

} // namespace

// Replaces any earlier parts; after a failure those before the bad expression remain.
bool TextTemplate::compile(const QString &text, QString &error)
{
    m_parts.clear();
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Tested before a single bracket, which would open an expression: "a[[b" gives "a[b". A
        // "]" outside an expression is plain text.
        if (c == u'[' && i + 1 < text.size() && text[i + 1] == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        const qsizetype end = closingBracket(text, i + 1);
        if (end < 0) {
            error = QStringLiteral("Unclosed '[' in \"%1\"").arg(text);
            return false;
        }
        const QString source = text.mid(i + 1, end - i - 1);
        QString exprError;
        auto expr = ReportExpression::parse(source, exprError);
        if (!expr) {
            error = QStringLiteral("%1 in [%2]").arg(exprError, source);
            return false;
        }
        if (!literal.isEmpty())
            m_parts.push_back({literal, nullptr});
        literal.clear();
        m_parts.push_back({QString(), expr});
        i = end + 1;
    }
    if (!literal.isEmpty())
        m_parts.push_back({literal, nullptr});
    return true;
}

bool TextTemplate::expand(const ExpressionScope &scope, const QString &format, QString &out, QString &error,
                          std::optional<ReportValue> *only) const
{
    return expand(scope, ReportFormat::Pattern(format), out, error, only);
}

QString TextTemplate::failure(const ReportExpression &expr, const QString &error)
{
    return QStringLiteral("%1 in [%2]").arg(error, expr.text());
}

// On failure `out` holds the text expanded so far. `only` is emptied first, so no value of an
// earlier call survives.
bool TextTemplate::expand(const ExpressionScope &scope, const ReportFormat::Pattern &format, QString &out,
                          QString &error, std::optional<ReportValue> *only) const
{
    out.clear();
    if (only)
        only->reset();
    for (const Part &p : m_parts) {
        if (!p.expr) {
            out += p.literal;
            continue;
        }
        QString exprError;
        auto v = p.expr->evaluate(scope, exprError);
        if (!v) {
            error = failure(*p.expr, exprError);
            return false;
        }
        out += format.apply(*v);
        // "[x]" passes its value on; "[x] kg" has two parts and gives text alone.
        if (only && m_parts.size() == 1)
            *only = *v;
    }
    return true;
}

bool TextTemplate::hasAggregate() const
{
    for (const Part &p : m_parts) {
        if (p.expr && p.expr->hasAggregate())
            return true;
    }
    return false;
}

bool TextTemplate::isConstant() const
{
    for (const Part &p : m_parts) {
        if (p.expr)
            return false;
    }
    return true;
}
