// The money and percentage texts.
#include "platform/base/MoneyDisplay.h"

#include <atomic>

namespace {

std::atomic<bool> roundToTwo{true};

// "1234567.50" -> "1,234,567.50"; the sign stays in front.
QString grouped(const QString &plain)
{
    const bool negative = plain.startsWith(u'-');
    const QString body = negative ? plain.mid(1) : plain;
    const qsizetype point = body.indexOf(u'.');
    QString whole = point < 0 ? body : body.left(point);
    // Working from the right keeps the remaining insert positions valid: "1234567" takes a comma
    // at 4, then at 1. Stopping at 0 keeps "123" from becoming ",123".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return (negative ? QStringLiteral("-") : QString()) + whole + (point < 0 ? QString() : body.mid(point));
}

// Drops trailing zeros of the fraction, keeping at least `keep` places.
QString trimmed(QString text, int keep)
{
    const qsizetype point = text.indexOf(u'.');
    // Without a point the zeros belong to the whole number, so "100" must return before the loop
    // could cut it to "1".
    if (point < 0)
        return text;
    // With keep 2, "208.7250" becomes "208.725" and "208.0000" stops at "208.00".
    while (text.size() - point - 1 > keep && text.endsWith(u'0'))
        text.chop(1);
    // With keep 0 the loop can remove the whole fraction, as in "10.00" to "10.", which leaves a
    // bare point to drop.
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace

namespace MoneyDisplay {

void setRoundedToTwo(bool rounded)
{
    roundToTwo.store(rounded, std::memory_order_relaxed);
}

bool roundedToTwo()
{
    return roundToTwo.load(std::memory_order_relaxed);
}

QString picture()
{
    return roundedToTwo() ? QStringLiteral("#,0.00") : QStringLiteral("#,0.00##");
}

int maxPlaces()
{
    return roundedToTwo() ? 2 : 4;
}

Currency shown(Currency amount)
{
    return amount.rounded(maxPlaces());
}

QString text(Currency amount, bool grouping)
{
    const QString plain = trimmed(amount.toString(maxPlaces()), 2);
    return grouping ? grouped(plain) : plain;
}

QString percentText(Currency percent)
{
    return trimmed(percent.toString(2), 0);
}

} // namespace MoneyDisplay
