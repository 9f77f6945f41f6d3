// The bounds every money save holds its figures and numbers to, so that no
// sum of stored amounts comes near what the money type holds and no
// "largest + 1" runs past its column.
#pragma once

#include "platform/base/Currency.h"

#include <optional>

namespace finance {

// A price, a discount, a line, an invoice's total or a voucher's amount
// beyond this either way is refused (BeyondBound): no figure of the centre
// comes near it, and 255 lines each held to it sum far inside Currency.
inline constexpr Currency MaxAmount = Currency::fromRaw(1'000'000'000'000LL * Currency::Scale);
inline bool WithinMoneyBound(Currency amount)
{
    return amount >= -MaxAmount && amount <= MaxAmount;
}

// The largest invoice or voucher number a user may type: the column's
// largest less one, so the number after it still fits.
inline constexpr int MaxTypedNumber = 2147483646;
inline bool IsTypedNumber(int number)
{
    return number >= 1 && number <= MaxTypedNumber;
}

// The number after `largest` in a column of whole numbers (int), nullopt
// when none is left.
inline std::optional<int> NumberAfter(qint64 largest)
{
    if (largest >= 2147483647LL)
        return std::nullopt;
    return largest < 0 ? 1 : int(largest + 1);
}

// The most characters a money save's request may carry: several times what
// a screen sends at most (an invoice of 510 line changes is well under a
// megabyte). A longer one is refused before it is read, so that no request
// makes the server hold more than a few megabytes of its reading.
inline constexpr qsizetype MaxRequestChars = 4 * 1024 * 1024;

} // namespace finance
