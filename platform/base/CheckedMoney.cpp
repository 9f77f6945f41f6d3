// Checked money arithmetic over Currency's ten-thousandths.
#include "platform/base/CheckedMoney.h"

// The builtin returns true when the exact sum does not fit in 64 bits, so the wrapped value in raw
// is never used.
std::optional<Currency> CheckedAdd(Currency a, Currency b)
{
    int64_t raw = 0;
    if (__builtin_add_overflow(a.raw(), b.raw(), &raw))
        return std::nullopt;
    return Currency::fromRaw(raw);
}

std::optional<Currency> CheckedSub(Currency a, Currency b)
{
    int64_t raw = 0;
    if (__builtin_sub_overflow(a.raw(), b.raw(), &raw))
        return std::nullopt;
    return Currency::fromRaw(raw);
}

// n is a plain count, not scaled, so the raw product needs no rescaling: 2.5 is 25000, and times 3
// gives 75000, which is 7.5.
std::optional<Currency> CheckedMul(Currency a, int64_t n)
{
    int64_t raw = 0;
    if (__builtin_mul_overflow(a.raw(), n, &raw))
        return std::nullopt;
    return Currency::fromRaw(raw);
}

CheckedMoneySum &CheckedMoneySum::add(Currency amount)
{
    if (m_value)
        m_value = CheckedAdd(*m_value, amount);
    return *this;
}

CheckedMoneySum &CheckedMoneySum::subtract(Currency amount)
{
    if (m_value)
        m_value = CheckedSub(*m_value, amount);
    return *this;
}

CheckedMoneySum &CheckedMoneySum::addTimes(Currency amount, int64_t n)
{
    if (!m_value)
        return *this;
    // The product must fit by itself: if it overflows, the total is lost even where adding it
    // would have led back into range.
    const std::optional<Currency> product = CheckedMul(amount, n);
    m_value = product ? CheckedAdd(*m_value, *product) : std::nullopt;
    return *this;
}
