/*
 * Does money arithmetic on 64-bit counts of ten-thousandths, so 1.5 is held as 15000. Text and
 * doubles are turned into that count, and products and quotients are scaled back to it. Integer
 * rounding goes through divRound on 128-bit values, with halves going away from zero. Formatting
 * rounds first and then splits the count into whole and fraction.
 */
#include "Currency.h"

#include <cmath>
#include <limits>

namespace {

// a / b rounded half away from zero, for b > 0.
__int128 divRound(__int128 a, __int128 b)
{
    const __int128 q = a / b;
    const __int128 r = a % b;
    // Division truncates toward zero and the remainder has the sign of a: -15 / 10 gives q -1 and
    // r -5, and 2 * 5 >= 10 makes it -2. The sign is taken from a because q may be 0, as for -7 /
    // 10, which gives -1.
    if (2 * (r < 0 ? -r : r) >= b)
        return a < 0 ? q - 1 : q + 1;
    return q;
}

constexpr int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0x0660 && u <= 0x0669) // Arabic-Indic
        return u - 0x0660;
    if (u >= 0x06F0 && u <= 0x06F9) // Extended Arabic-Indic
        return u - 0x06F0;
    return -1;
}

bool fitsInt64(__int128 v)
{
    return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max();
}

} // namespace

Currency Currency::fromDouble(double value)
{
    return fromRaw(int64_t(std::llround(value * double(Scale))));
}

// Traced for "1,234.56789": whole is 1234 and frac 56789 with 5 digits, divRound(56789, 10) gives
// 5679, and raw is 12340000 + 5679 = 12345679, that is 1234.5679.
std::optional<Currency> Currency::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == u'-' || text.front() == u'+') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    __int128 whole = 0;
    __int128 frac = 0; // scaled to 10^fracDigits
    int fracDigits = 0;
    int digits = 0;
    bool inFraction = false;
    for (QChar c : text) {
        if (c == u'.' || c == QChar(0x066B)) { // Arabic decimal separator too
            if (inFraction)
                return std::nullopt;
            inFraction = true;
            continue;
        }
        // Commas in the whole part are skipped wherever they stand, without a check of the
        // grouping. After the decimal separator a comma is no digit and refuses the text.
        if (c == u',' && !inFraction)
            continue;
        const int d = digitValue(c);
        if (d < 0)
            return std::nullopt;
        ++digits;
        if (inFraction) {
            // Digits past the 18th must still be digits but no longer count, which keeps frac and
            // the power of ten used below within 64 bits.
            if (fracDigits < 18) {
                frac = frac * 10 + d;
                ++fracDigits;
            }
        } else {
            whole = whole * 10 + d;
            if (whole > __int128(std::numeric_limits<int64_t>::max()))
                return std::nullopt;
        }
    }
    // Refuses a lone sign or separator, while ".5" and "5." each have a digit and pass.
    if (digits == 0)
        return std::nullopt;
    __int128 raw = whole * Scale;
    if (fracDigits <= 4)
        raw += frac * pow10(4 - fracDigits);
    else
        raw += divRound(frac, pow10(fracDigits - 4));
    // The sign comes last, so rounding works on the magnitude and is the same for both signs.
    if (negative)
        raw = -raw;
    if (!fitsInt64(raw))
        return std::nullopt;
    return fromRaw(int64_t(raw));
}

Currency Currency::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    // For 2 decimals the step is 100: 12350 (1.2350) divides to 123.5, rounds to 124 and becomes
    // 12400, or 1.24.
    const int64_t step = pow10(4 - decimals);
    return fromRaw(int64_t(divRound(m_raw, step) * step));
}

QString Currency::toString(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    const int64_t r = rounded(decimals).m_raw;
    // The sign is read after rounding, so -0.004 with 2 decimals prints as 0.00 without a minus.
    const bool negative = r < 0;
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive
    // counterpart does not fit in the signed type.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(r) : uint64_t(r);
    QString s = QString::number(magnitude / Scale);
    if (decimals > 0) {
        // The padding keeps leading zeros: 1.05 with 2 decimals gives 500 / 100 = 5, which must
        // print as 05.
        const uint64_t frac = (magnitude % Scale) / uint64_t(pow10(4 - decimals));
        s += u'.' + QString::number(frac).rightJustified(decimals, u'0');
    }
    return negative ? u'-' + s : s;
}

QString Currency::toPlainString() const
{
    QString s = toString(4);
    if (s.contains(u'.')) {
        // The loop stops at the point, so the zeros of the whole part stay: 100.0000 becomes
        // "100." and then "100".
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

Currency Currency::multipliedBy(Currency rate) const
{
    // Both factors carry the scale, so it is divided out once: 2.5 times 1.5 is 25000 * 15000 /
    // 10000 = 37500, or 3.75.
    return fromRaw(int64_t(divRound(__int128(m_raw) * rate.m_raw, Scale)));
}

Currency Currency::multipliedBy(double rate) const
{
    const long double product = static_cast<long double>(m_raw) * static_cast<long double>(rate);
    return fromRaw(int64_t(std::llroundl(product)));
}

std::optional<Currency> Currency::dividedBy(int64_t divisor) const
{
    if (divisor == 0)
        return std::nullopt;
    __int128 a = m_raw;
    __int128 b = divisor;
    // divRound needs a positive divisor, so the sign moves to a; in 128 bits that cannot overflow.
    if (b < 0) {
        a = -a;
        b = -b;
    }
    return fromRaw(int64_t(divRound(a, b)));
}

std::optional<Currency> Currency::dividedBy(Currency divisor) const
{
    if (divisor.m_raw == 0)
        return std::nullopt;
    // Scaling before the division keeps the four decimals: 1 / 3 is 10000 * 10000 / 30000 = 3333,
    // or 0.3333.
    __int128 a = __int128(m_raw) * Scale;
    __int128 b = divisor.m_raw;
    if (b < 0) {
        a = -a;
        b = -b;
    }
    const __int128 q = divRound(a, b);
    // A divisor below 1 enlarges the amount, up to 10000 times for 0.0001, so the quotient may not
    // fit in 64 bits.
    if (!fitsInt64(q))
        return std::nullopt;
    return fromRaw(int64_t(q));
}
