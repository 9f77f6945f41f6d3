// Checked money arithmetic: exact inside Currency's range, nullopt at and
// past its ends, never a wrapped value.
#include "platform/base/CheckedMoney.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int64_t Max = std::numeric_limits<int64_t>::max();
constexpr int64_t Min = std::numeric_limits<int64_t>::min();

Currency raw(int64_t r)
{
    return Currency::fromRaw(r);
}

enum class Op { Add, Sub, Mul };

struct Case
{
    const char *name;
    Op op;
    int64_t a, b; // raw values (b is the factor of Mul)
    std::optional<int64_t> result; // raw; nullopt: overflow
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

std::optional<Currency> apply(const Case &c)
{
    switch (c.op) {
    case Op::Add:
        return CheckedAdd(raw(c.a), raw(c.b));
    case Op::Sub:
        return CheckedSub(raw(c.a), raw(c.b));
    case Op::Mul:
        return CheckedMul(raw(c.a), c.b);
    }
    return std::nullopt;
}

class CheckedMoneyOps : public ::testing::TestWithParam<Case>
{};

TEST_P(CheckedMoneyOps, ExactInsideTheRangeNulloptBeyondIt)
{
    const std::optional<Currency> r = apply(GetParam());
    ASSERT_EQ(r.has_value(), GetParam().result.has_value());
    if (r) {
        EXPECT_EQ(r->raw(), *GetParam().result);
    }
}

// Three lines at 400,000,000,000,000 (4e18 ten-thousandths each) wrap to a
// negative total with the plain operators; the checked sum refuses.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckedMoneyOps,
    ::testing::Values(
        Case{"small sum", Op::Add, 12345, 55, 12400}, Case{"negative sum", Op::Add, -5, -7, -12},
        Case{"sum at the top", Op::Add, Max - 1, 1, Max}, Case{"sum past the top", Op::Add, Max, 1, std::nullopt},
        Case{"two large prices", Op::Add, 4'000'000'000'000'000'000LL, 4'000'000'000'000'000'000LL,
             8'000'000'000'000'000'000LL},
        Case{"sum past the bottom", Op::Add, Min, -1, std::nullopt}, Case{"difference", Op::Sub, 10, 25, -15},
        Case{"difference past the bottom", Op::Sub, Min + 1, 2, std::nullopt},
        Case{"difference past the top", Op::Sub, Max, -1, std::nullopt},
        Case{"product", Op::Mul, 1'500'000, 255, 382'500'000}, Case{"negative product", Op::Mul, -3, 4, -12},
        Case{"product past the top", Op::Mul, 4'000'000'000'000'000'000LL, 3, std::nullopt},
        Case{"product past the bottom", Op::Mul, Min, -1, std::nullopt}));

TEST(CheckedMoneySum, StaysOverflowedOnceItWent)
{
    CheckedMoneySum sum;
    const Currency line = raw(4'000'000'000'000'000'000LL);
    sum.add(line).add(line);
    ASSERT_EQ(sum.value(), raw(8'000'000'000'000'000'000LL));
    sum.add(line);
    EXPECT_TRUE(sum.overflowed());
    EXPECT_FALSE(sum.value().has_value());
    sum.subtract(line).subtract(line); // back inside the range, but a step was lost
    EXPECT_TRUE(sum.overflowed());
}

TEST(CheckedMoneySum, AddsProductsAndDifferences)
{
    CheckedMoneySum sum(Currency(10));
    sum.addTimes(*Currency::parse(u"2.5"), 4).subtract(Currency(3));
    EXPECT_EQ(sum.value(), Currency(17));
    sum.addTimes(raw(Max / 2 + 1), 2);
    EXPECT_TRUE(sum.overflowed());
}

} // namespace
