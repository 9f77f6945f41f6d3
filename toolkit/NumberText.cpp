// Number text rules of the edits.
#include "NumberText.h"

#include <QLocale>
#include <cmath>

namespace NumberText {

// Both parsers trim the text, normalize it, check its shape with wellFormed and only then convert,
// so "+5", "1e5" and "1,000" are refused before Qt's more lenient conversion sees them.
QChar normalized(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x0660 && u <= 0x0669)
        return QChar(u'0' + (u - 0x0660));
    if (u >= 0x06F0 && u <= 0x06F9)
        return QChar(u'0' + (u - 0x06F0));
    if (u == 0x066B)
        return QLatin1Char('.');
    return c;
}

QString normalized(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = normalized(c);
    return out;
}

namespace {

// Splits "[-]digits[.digits]"; false for anything else.
bool wellFormed(const QString &text, bool allowPoint)
{
    int i = 0;
    if (text.startsWith(QLatin1Char('-')))
        i = 1;
    int digits = 0, points = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // isDigit accepts decimal digits of every script; the limit of 128 keeps ASCII ones only.
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (allowPoint && c == QLatin1Char('.') && points == 0)
            ++points;
        else
            return false;
    }
    // ".5" and "5." pass, while an empty text, "-" and "." do not.
    return digits > 0;
}

} // namespace

std::optional<qint64> toInt64(const QString &text)
{
    const QString plain = normalized(text.trimmed());
    if (!wellFormed(plain, false))
        return std::nullopt;
    bool ok = false;
    const qint64 value = plain.toLongLong(&ok);
    // The shape check sets no limit on length, so 9223372036854775808, one above the largest
    // qint64, fails only here.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> toDouble(const QString &text)
{
    const QString plain = normalized(text.trimmed());
    if (!wellFormed(plain, true))
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString fromDouble(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#Error#");
    // Fifteen digits hide binary rounding: 0.1 + 0.2 comes out as "0.3".
    return QLocale::c().toString(value, 'g', 15).remove(QLatin1Char(','));
}

} // namespace NumberText
