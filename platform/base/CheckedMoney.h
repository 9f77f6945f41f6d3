// Money arithmetic that reports a result the money type cannot hold instead
// of wrapping around: every figure a server save stores is worked out with
// these, and a step past Currency's range gives nullopt (the save is then
// refused and nothing is written). Currency's own operators stay unchecked
// for the screens, whose figures come from what was stored.
#pragma once

#include "platform/base/Currency.h"

#include <cstdint>
#include <optional>

// a + b, a − b, a × n; nullopt when the exact result lies outside Currency.
std::optional<Currency> CheckedAdd(Currency a, Currency b);
std::optional<Currency> CheckedSub(Currency a, Currency b);
std::optional<Currency> CheckedMul(Currency a, int64_t n);

// A running total that remembers whether any step went past Currency's
// range; once it has, it stays overflowed whatever is added afterwards.
class CheckedMoneySum
{
public:
    CheckedMoneySum() = default;
    explicit CheckedMoneySum(Currency start) : m_value(start) {}

    CheckedMoneySum &add(Currency amount);
    CheckedMoneySum &subtract(Currency amount);
    // Adds amount × n.
    CheckedMoneySum &addTimes(Currency amount, int64_t n);

    bool overflowed() const { return !m_value.has_value(); }
    // The total; nullopt when a step overflowed.
    std::optional<Currency> value() const { return m_value; }

private:
    std::optional<Currency> m_value = Currency();
};
