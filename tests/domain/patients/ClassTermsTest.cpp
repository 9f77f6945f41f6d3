// The terms of a contract class as tables of cases: how stored values show,
// what a bear-type radio and a box clear and enable, and the checks of the
// class, group and service terms with what they store.
#include "domain/patients/ClassTerms.h"

#include <gtest/gtest.h>

using namespace patients;

namespace {

// A term whose box is on and holds this amount; zero or less is accepted here, so that the checks
// can be seen to refuse it.
Term ticked(int value)
{
    return {true, Currency(value)};
}
// The box is on but no value is given. This is not the same as Term{}, whose box is off: the
// checks refuse the one and pass the other.
Term tickedEmpty()
{
    return {true, std::nullopt};
}

} // namespace

TEST(ClassTerms, AValueNotAboveZeroShowsAsNotSetAndAClearedBoxStoresMinusOne)
{
    EXPECT_TRUE(ShownTerm(Currency(50)).on);
    EXPECT_EQ(*ShownTerm(Currency(50)).value, Currency(50));
    // Zero and -7 are read like -1: the box shows off and no number reaches the edit.
    for (int stored : {0, -1, -7}) {
        EXPECT_FALSE(ShownTerm(Currency(stored)).on) << stored;
        EXPECT_FALSE(ShownTerm(Currency(stored)).value) << stored;
    }
    EXPECT_EQ(StoredTerm({}), Currency(-1));
    // The box decides, not the value: the 30 left in a cleared box is dropped and -1 is stored.
    EXPECT_EQ(StoredTerm({false, Currency(30)}), Currency(-1));
    EXPECT_EQ(StoredTerm(ticked(30)), Currency(30));
}

// The state starts from a stored row with 20 percent and a day limit of 50, then passes from radio
// to radio. ChooseBear returns the changed state, so each result has to be assigned before it is
// checked.
TEST(ClassTerms, BearAmountAfterAPercentWithALimitClearsBoth)
{
    GroupTermsRow stored;
    stored.bearType = BearPercent;
    stored.bearPercent = Currency(20);
    stored.maxDayBear = Currency(50);
    // -1 is the stored form of a term that is not set, which leaves just the percent and its limit
    // showing.
    stored.discount = stored.bearAmount = stored.coverage = Currency(-1);
    GroupTermsState s = ShownGroupTerms(stored);
    EXPECT_TRUE(s.limits.on);
    EXPECT_TRUE(s.percentEnabled());
    EXPECT_FALSE(s.amountEnabled());

    s = ChooseBear(s, BearAmount);
    EXPECT_TRUE(s.amountEnabled());
    EXPECT_FALSE(s.percentEnabled());
    EXPECT_FALSE(s.limitsEnabled());
    EXPECT_FALSE(s.limits.on);
    EXPECT_FALSE(s.amount.value);
    EXPECT_EQ(CheckGroupTerms(s, nullptr), 9) << "an amount is needed";
    // Giving the value is enough once the radio is chosen: the row below stores 30 without another
    // box being ticked.
    s.amount.value = Currency(30);
    GroupTermsRow row;
    ASSERT_EQ(CheckGroupTerms(s, &row), 0);
    EXPECT_EQ(row.bearType, 2);
    EXPECT_EQ(row.bearPercent, Currency(-1));
    EXPECT_EQ(row.maxDayBear, Currency(-1));
    EXPECT_EQ(row.bearAmount, Currency(30));

    // Back to a percentage: the amount goes, the percent edit opens empty.
    s = ChooseBear(s, BearPercent);
    // The first switch already dropped the 20 percent, so coming back does not restore it.
    EXPECT_FALSE(s.amount.value);
    EXPECT_FALSE(s.percent.value);
    EXPECT_TRUE(s.limitsEnabled());
    // Both types start again from the stored row, so there is a percent and a limit to clear. The
    // row still holds the amount 30 from the check above, so -1 there shows that the check wrote
    // it.
    for (int type : {FullBear, NoBear}) {
        const GroupTermsState none = ChooseBear(ShownGroupTerms(stored), type);
        ASSERT_EQ(CheckGroupTerms(none, &row), 0);
        EXPECT_EQ(row.bearType, type);
        EXPECT_EQ(row.bearPercent, Currency(-1));
        EXPECT_EQ(row.maxDayBear, Currency(-1));
        EXPECT_EQ(row.bearAmount, Currency(-1));
    }
}

TEST(ClassTerms, GroupChecksRefuseWithTheirMessages)
{
    const auto state = [](Term discount, int type, Term percent, Term limits, Term amount, Term coverage) {
        GroupTermsState s;
        s.bearType = type;
        s.discount = discount;
        s.percent = percent;
        s.limits = limits;
        s.amount = amount;
        s.coverage = coverage;
        return s;
    };
    // Message 0 means accepted; 8 is for the discount, 9 for the bear value, 10 for the limit and
    // 11 for the coverage. A percentage may be exactly 100, but 100.01 and 101 are refused. With
    // BearPercent the percent is required, so even a cleared box gives 9.
    const struct
    {
        GroupTermsState s;
        int message;
    } cases[] = {
        {state(ticked(100), FullBear, {}, {}, {}, {}), 0},
        {state({true, *Currency::parse(u"100.01")}, FullBear, {}, {}, {}, {}), 8},
        {state(ticked(0), FullBear, {}, {}, {}, {}), 8},
        {state(tickedEmpty(), FullBear, {}, {}, {}, {}), 8},
        {state({}, BearPercent, ticked(100), {}, {}, {}), 0},
        {state({}, BearPercent, ticked(101), {}, {}, {}), 9},
        {state({}, BearPercent, {}, {}, {}, {}), 9},
        {state({}, BearPercent, ticked(20), tickedEmpty(), {}, {}), 10},
        {state({}, BearAmount, {}, {}, ticked(0), {}), 9},
        {state({}, NoBear, {}, {}, {}, ticked(0)), 11},
        {state(ticked(10), BearPercent, ticked(20), {}, {}, {}), 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(CheckGroupTerms(cases[i].s, nullptr), cases[i].message) << i;
}

// One state is changed step by step, and each fault is put right before the next is set, so the
// message can come from that fault alone.
TEST(ClassTerms, ClassAndServiceChecks)
{
    ClassTermsState c;
    c.visit = ticked(0);
    EXPECT_EQ(CheckClassTerms(c, nullptr), 4);
    c.visit = {};
    c.year = tickedEmpty();
    EXPECT_EQ(CheckClassTerms(c, nullptr), 5);
    c.year = {};
    c.maxBear = ticked(-5);
    EXPECT_EQ(CheckClassTerms(c, nullptr), 7);
    c.maxBear = ticked(50);
    c.isMaxDayBear = true;
    ClassTermsRow row;
    ASSERT_EQ(CheckClassTerms(c, &row), 0);
    // Terms the test never ticked are written as -1, not left out of the row.
    EXPECT_EQ(row.dayCoverage, Currency(-1));
    EXPECT_EQ(row.chronicYearCoverage, Currency(-1));
    EXPECT_EQ(row.maxDayBear, Currency(50));
    EXPECT_TRUE(row.isMaxDayBear);
    // The state's isMaxDayBear stays true here; the check itself writes false to the row when
    // there is no bear value for it to describe.
    c.maxBear = {};
    ASSERT_EQ(CheckClassTerms(c, &row), 0);
    EXPECT_FALSE(row.isMaxDayBear) << "cleared with the bear value";

    ServiceTermsState s;
    s.discount = ticked(101);
    EXPECT_EQ(CheckServiceTerms(s, nullptr), 16);
    // 100 is the highest discount accepted, and it stays set so that the later messages come from
    // the other terms.
    s.discount = ticked(100);
    s.percent = ticked(0);
    EXPECT_EQ(CheckServiceTerms(s, nullptr), 9);
    s.percent = {};
    s.amount = tickedEmpty();
    EXPECT_EQ(CheckServiceTerms(s, nullptr), 9);
    s.amount = {};
    s.coverage = ticked(0);
    EXPECT_EQ(CheckServiceTerms(s, nullptr), 11);
    // Coverage is not held to 100 as a percentage is: 500 passes and is stored as it is.
    s.coverage = ticked(500);
    ServiceTermsRow srow;
    ASSERT_EQ(CheckServiceTerms(s, &srow), 0);
    EXPECT_EQ(srow.discount, Currency(100));
    EXPECT_EQ(srow.bearPercent, Currency(-1));
    EXPECT_EQ(srow.coverage, Currency(500));
}
