// Invoice rounding: every mode on amounts below, above and exactly at a half,
// and the insurance modes following the normal ones five higher.
#include "domain/billing/InvoiceRounding.h"

#include <gtest/gtest.h>

namespace {

// An unreadable literal records a non-fatal failure that names the text, then yields a default
// Currency, so the loops below go on to the remaining rows instead of dereferencing an empty
// optional.
Currency money(const char *text)
{
    const std::optional<Currency> value = Currency::parse(QString::fromLatin1(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(Currency());
}

struct RoundingCase
{
    const char *amount;
    int mode;
    const char *expected;
};

// Mode 0 keeps the amount, 1 drops to the whole number, 2 goes up to the next half, 3 goes up to
// the next whole, and 4 goes to the nearest whole but leaves an exact half alone. 12.0001 gives
// 12.5 in mode 2, while 12.5001 gives 13 in mode 4.
const RoundingCase normalCases[] = {
    {"155.25", 0, "155.25"}, {"155.75", 0, "155.75"}, {"155.5", 0, "155.5"},  {"155.25", 1, "155"},
    {"155.75", 1, "155"},    {"155.5", 1, "155"},     {"155.25", 2, "155.5"}, {"155.75", 2, "156"},
    {"155.5", 2, "155.5"},   {"155.25", 3, "156"},    {"155.75", 3, "156"},   {"155.5", 3, "156"},
    {"155.25", 4, "155"},    {"155.75", 4, "156"},    {"155.5", 4, "155.5"},  {"155", 0, "155"},
    {"155", 1, "155"},       {"155", 2, "155"},       {"155", 3, "155"},      {"155", 4, "155"},
    {"12.25", 2, "12.5"},    {"12.75", 2, "13"},      {"12.0001", 2, "12.5"}, {"12.9999", 2, "13"},
    {"12.0001", 3, "13"},    {"12.4999", 4, "12"},    {"12.5001", 4, "13"},   {"0.25", 2, "0.5"},
    {"0.0001", 3, "1"},
};

TEST(InvoiceRounding, NormalModes)
{
    for (const RoundingCase &c : normalCases)
        EXPECT_EQ(RoundNormalAmount(money(c.amount), c.mode), money(c.expected)) << c.amount << " in mode " << c.mode;
}

TEST(InvoiceRounding, InsuranceModesAreTheNormalRulesFiveHigher)
{
    for (const RoundingCase &c : normalCases)
        EXPECT_EQ(RoundInsuranceAmount(money(c.amount), c.mode + 5), money(c.expected))
            << c.amount << " in mode " << c.mode + 5;
}

TEST(InvoiceRounding, ModesOutsideTheirRangeLeaveTheAmount)
{
    const Currency amount = money("155.25");
    // The two ranges do not overlap: 5 and 9 round an insurance amount but leave a normal one, and
    // 0 and 4 do the reverse.
    for (int mode : {-1, 5, 9, 10})
        EXPECT_EQ(RoundNormalAmount(amount, mode), amount) << mode;
    for (int mode : {0, 4, 10, 100})
        EXPECT_EQ(RoundInsuranceAmount(amount, mode), amount) << mode;
}

} // namespace
