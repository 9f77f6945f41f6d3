/*
 * Writes a number through a picture by working on decimal digits as text. Both public functions
 * pick the section for the value's sign, split it at the point, and reduce the amount to a digit
 * string scaled by the picture's decimals. That string goes to apply, which lays the integer
 * digits and the fraction separately, then joins them and adds the minus if one is still owed. The
 * digit string must carry no sign or point, and its scale must match the decimals passed with it.
 */
#include "NumberFormat.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

struct Pattern
{
    QString intPart;
    QString fracPart;
    bool hasPoint = false;
    bool grouping = false;
    int maxDecimals = 0;
};

// "#,##0.00" gives the integer part "#,##0", the fraction "00", grouping on and two decimals.
// Literals in the fraction do not count as decimals.
Pattern parsePattern(const QString &section)
{
    Pattern p;
    const int point = section.indexOf(u'.');
    p.hasPoint = point >= 0;
    p.intPart = p.hasPoint ? section.left(point) : section;
    p.fracPart = p.hasPoint ? section.mid(point + 1) : QString();
    p.grouping = p.intPart.contains(u',');
    for (QChar c : p.fracPart)
        if (isPlaceholder(c))
            ++p.maxDecimals;
    return p;
}

QString groupDigits(const QString &digits)
{
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three, so 1234567 becomes
        // 1,234,567; the test on i keeps 123 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// Lays the integer digits ("" for zero) into the integer part of the pattern.
QString layInteger(const QString &pattern, const QString &digits, bool grouping)
{
    const int first = [&] {
        for (int i = 0; i < pattern.size(); ++i)
            if (isPlaceholder(pattern[i]))
                return i;
        return int(pattern.size());
    }();
    const QString prefix = pattern.left(first);
    const QString body = pattern.mid(first);
    // With grouping, the zeros in the body set the least number of digits and the commas are
    // placed afresh: "0,000" shows 5 as 0,005.
    if (grouping) {
        QString padded = digits;
        const int minDigits = int(body.count(u'0'));
        while (padded.size() < minDigits)
            padded.prepend(u'0');
        return prefix + groupDigits(padded);
    }
    QString out;
    int next = int(digits.size()) - 1;
    QString pendingLiterals;
    // Digits are laid from the right. "00:00" with 905 places 5 and 0, holds the colon, then
    // places 9 and a filling 0, giving 09:05.
    for (int i = int(body.size()) - 1; i >= 0; --i) {
        const QChar c = body[i];
        if (!isPlaceholder(c)) {
            pendingLiterals.prepend(c);
            continue;
        }
        QChar digit;
        if (next >= 0)
            digit = digits[next--];
        else if (c == u'0')
            digit = u'0';
        if (digit.isNull())
            continue;
        // Held literals are written once a digit lands to their left, so "##-##" shows 5 without a
        // dash.
        out.prepend(pendingLiterals);
        pendingLiterals.clear();
        out.prepend(digit);
    }
    // Digits beyond the places are kept in front: "00:00" shows 12345 as 123:45.
    if (next >= 0)
        out.prepend(digits.left(next + 1));
    return prefix + out;
}

QString layFraction(const QString &pattern, const QString &digits)
{
    QString out;
    int next = 0;
    int lastSignificant = 0; // length of out up to the last digit that must stay
    for (QChar c : pattern) {
        if (!isPlaceholder(c)) {
            out += c;
            continue;
        }
        const QChar digit = next < digits.size() ? digits[next++] : QChar(u'0');
        out += digit;
        if (c == u'0' || digit != u'0')
            lastSignificant = int(out.size());
    }
    // Trailing "#" places that hold zeros are dropped, with the literals between them.
    int placeholdersAfter = 0;
    // The result has one character for each pattern character, so the same index serves both. "0#"
    // with digits 50 ends as 5.
    for (int i = lastSignificant; i < out.size(); ++i)
        if (isPlaceholder(pattern.size() > i ? pattern[i] : QChar()))
            ++placeholdersAfter;
    if (placeholdersAfter > 0)
        out.truncate(lastSignificant);
    return out;
}

// `digits` is the absolute value scaled by 10^decimals, as decimal text.
QString apply(const Pattern &p, bool negative, QString digits, int decimals)
{
    // Padding leaves at least one integer digit: 5 at two decimals becomes 005, so the fraction
    // reads 05.
    while (digits.size() <= decimals)
        digits.prepend(u'0');
    QString intDigits = digits.left(digits.size() - decimals);
    const QString fracDigits = digits.right(decimals);
    // Leading zeros go, so that "#" shows nothing for a zero integer part while "0" still fills
    // its place.
    while (intDigits.startsWith(u'0'))
        intDigits.remove(0, 1);
    QString text = layInteger(p.intPart, intDigits, p.grouping);
    if (p.hasPoint) {
        const QString frac = layFraction(p.fracPart, fracDigits);
        // The point goes with an empty fraction: "0.##" shows 5 as 5.
        if (!frac.isEmpty())
            text += u'.' + frac;
    }
    // An amount that rounds to zero loses its minus: -0.004 in "0.00" shows 0.00.
    const bool zero = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == u'0'; });
    return negative && !zero ? u'-' + text : text;
}

// Chooses the section for the value's sign; answers whether the sign must
// still be written.
QString sectionFor(const QString &format, bool negative, bool zero, bool &writeSign)
{
    const QStringList sections = format.split(u';');
    writeSign = negative;
    // An empty third section is honoured, so "0;;" shows zero as blank.
    if (zero && sections.size() >= 3)
        return sections[2];
    // A negative section supplies its own marks, as "0;(0)" shows -5 as (5); an empty one falls
    // back to the first section with a minus.
    if (negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        writeSign = false;
        return sections[1];
    }
    return sections[0];
}

} // namespace

QString NumberFormat::formatFloat(const QString &format, double value)
{
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    bool writeSign = false;
    const Pattern p = parsePattern(sectionFor(format, value < 0, value == 0, writeSign));
    // Scaling comes before rounding, so 1.5 in "0.00" becomes the digits 150.
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, p.maxDecimals));
    return apply(p, writeSign, QString::number(scaled, 'f', 0), p.maxDecimals);
}

QString NumberFormat::formatCurrency(const QString &format, Currency value)
{
    if (format.isEmpty())
        return value.toPlainString();
    bool writeSign = false;
    const Pattern p = parsePattern(sectionFor(format, value.raw() < 0, value.isZero(), writeSign));
    // Rounding stops at four decimals; a picture with six gets two zeros appended below, so the
    // scale still matches maxDecimals.
    const int decimals = std::min(p.maxDecimals, 4);
    QString digits = value.rounded(decimals).toString(decimals);
    digits.remove(u'-').remove(u'.');
    digits += QString(p.maxDecimals - decimals, u'0');
    return apply(p, writeSign, digits, p.maxDecimals);
}
