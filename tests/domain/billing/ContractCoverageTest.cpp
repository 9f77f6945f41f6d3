// The split of company lines between the patient and the company: the
// contracted price, the patient's bear and its limits, the company's
// coverage limits and the day complement.
#include "domain/billing/ContractCoverage.h"

#include <QString>

#include <gtest/gtest.h>

using namespace billing;

namespace {

// This mode rounds a fraction up to the next whole amount, 155.25 to 156. The amounts in most
// tests here are whole already, so they show the split and not the rounding.
constexpr int InsuranceUpToInteger = 8;

// The centre's check 5: list price 200, group discount 10 %, bear 20 %,
// the class's visit bear 50 (IsMaxDayBear off), every other limit unset.
ServiceTerms groupTerms(Currency listPrice)
{
    ServiceTerms t;
    t.hasTerms = true;
    t.grBearType = BearPercent;
    t.grDiscount = 10;
    t.grBearPercent = 20;
    // Minus one stands for unset. Zero would not do, because it is a real limit that leaves
    // nothing.
    t.grBearAmount = t.grMaxDayBear = t.grCoverage = Currency(-1);
    // The service's own terms, which take over from the group's once isExcepted is set.
    t.servDiscount = t.servBearPercent = t.servBearAmount = t.servCoverage = Currency(-1);
    t.procCost = listPrice;
    return t;
}

ClassLimits visitBear50()
{
    ClassLimits l;
    l.maxDayBear = 50;
    // With the flag off, 50 is what a visit costs the patient, so a smaller bear is topped up;
    // with it on, 50 is only a ceiling.
    l.isMaxDayBear = false;
    return l;
}

TEST(ContractCoverage, CheckFiveFirstAndSecondService)
{
    const ServiceTerms first = groupTerms(200);
    const Currency price = ContractedPrice(first, false, InsuranceUpToInteger);
    EXPECT_EQ(price, Currency(180));
    // 20 % of 180 is 36, below the visit's 50, so no limit applies and the company takes the
    // remaining 144.
    const LineSplit one = SplitLine(first, visitBear50(), {}, 1, price, InsuranceUpToInteger);
    EXPECT_EQ(one.bear, Currency(36));
    EXPECT_EQ(one.companyShare, Currency(144));
    EXPECT_EQ(DayComplement(visitBear50(), one.bear), Currency(14));

    // The complement is removed before the next line; the visit has 36 borne.
    const ServiceTerms second = groupTerms(100);
    const Currency price2 = ContractedPrice(second, false, InsuranceUpToInteger);
    EXPECT_EQ(price2, Currency(90));
    // SplitLine is told what the visit has used so far, so the caller has to carry the first
    // line's amounts over. Without them the second line would bear its full 18.
    UsedAmounts used;
    used.dayBear = one.bear;
    used.dayCoShare = one.companyShare;
    // 20 % of 90 is 18, but only 50 - 36 = 14 of the visit's bear is left; the company pays the
    // other 76.
    const LineSplit two = SplitLine(second, visitBear50(), used, 1, price2, InsuranceUpToInteger);
    EXPECT_EQ(two.bear, Currency(14));
    EXPECT_EQ(two.companyShare, Currency(76));
    EXPECT_EQ(one.bear + two.bear, Currency(50));
    EXPECT_EQ(DayComplement(visitBear50(), one.bear + two.bear), Currency());
}

TEST(ContractCoverage, VisitCoverageCapsTheCompany)
{
    ClassLimits limits = visitBear50();
    limits.dayCoverage = 100;
    const LineSplit s = SplitLine(groupTerms(200), limits, {}, 1, 180, InsuranceUpToInteger);
    // The company's 144 is cut to 100 and the patient takes the rest, 80, although the visit's
    // bear is 50: the coverage limit wins over the bear limit.
    EXPECT_EQ(s.companyShare, Currency(100));
    EXPECT_EQ(s.bear, Currency(80));

    // Once the visit's coverage is used up the patient pays the whole line.
    UsedAmounts used;
    used.dayCoShare = 100;
    EXPECT_EQ(SplitLine(groupTerms(200), limits, used, 1, 180, InsuranceUpToInteger).companyShare, Currency());
}

TEST(ContractCoverage, LimitsUnsetOrZero)
{
    EXPECT_EQ(LimitBy(40, Currency(-1), 1000), Currency(40)) << "an unset limit imposes nothing";
    EXPECT_EQ(LimitBy(40, 0, 0), Currency()) << "0 is a real limit";
    // What is left of the limit counts, 50 - 20 = 30, and not the limit itself.
    EXPECT_EQ(LimitBy(40, 50, 20), Currency(30));
    // An overspent limit gives zero, not -10.
    EXPECT_EQ(LimitBy(40, 50, 60), Currency());
    EXPECT_EQ(LimitBy(40, 100, 20), Currency(40));
}

TEST(ContractCoverage, BearTypesAndExceptedServices)
{
    ServiceTerms t = groupTerms(100);
    t.grBearType = FullBear;
    // Two units at 90: the bear is worked out for the whole line.
    EXPECT_EQ(PatientBear(t, 2, 90, InsuranceUpToInteger), Currency(180));
    t.grBearType = NoBear;
    EXPECT_EQ(SplitLine(t, {}, {}, 2, 90, InsuranceUpToInteger).companyShare, Currency(180));
    t.grBearType = BearAmount;
    t.grBearAmount = 25;
    // The amount is taken once for the line, not once for each of the two units.
    EXPECT_EQ(SplitLine(t, {}, {}, 2, 90, InsuranceUpToInteger).bear, Currency(25));
    // An excepted service follows its own terms, not its group's.
    t.isExcepted = true;
    t.servDiscount = 50;
    t.servBearPercent = 10;
    t.servCost = 300;
    // The flag picks the base cost: 100 less 50 % here, and with true the service's own 300 less
    // 50 %.
    EXPECT_EQ(ContractedPrice(t, false, InsuranceUpToInteger), Currency(50));
    EXPECT_EQ(ContractedPrice(t, true, InsuranceUpToInteger), Currency(150));
    // 10 % of 150 by the service's terms; the group's fixed amount of 25 is still set but is
    // ignored.
    EXPECT_EQ(PatientBear(t, 1, 150, InsuranceUpToInteger), Currency(15));
    t.servBearAmount = 10;
    UsedAmounts used;
    used.serviceDayBear = 4;
    // The service's limit of 10 has 4 used that day, which leaves 6 of the 15.
    EXPECT_EQ(CapPatientBear(15, t, {}, used), Currency(6));
    // A negative discount leaves the base cost.
    t.servDiscount = Currency(-1);
    EXPECT_EQ(ContractedPrice(t, false, InsuranceUpToInteger), Currency(100));
}

TEST(ContractCoverage, ContractedPriceByEachInsuranceMode)
{
    struct Case
    {
        int list;
        int discount;
        // Position 0 holds mode 5, so the mode minus 5 is the index.
        const char *modes5to9[5]; // empty: not checked
    };
    // The exact prices are 155.25, 155.75 and 155.5. Mode 5 keeps them, 6 drops the fraction, 7
    // gives 155.5, 156 and 155.5, and 8 rounds up. Mode 9 goes to the nearer whole amount but
    // leaves an exact half alone.
    const Case cases[] = {
        {207, 25, {"155.25", "155", "155.5", "156", "155"}},
        {623, 75, {"155.75", "155", "156", "156", "156"}},
        {311, 50, {"", "", "155.5", "", "155.5"}},
    };
    for (const Case &c : cases) {
        ServiceTerms t = groupTerms(c.list);
        t.grDiscount = c.discount;
        for (int mode = 5; mode <= 9; ++mode) {
            const QString expected = QString::fromLatin1(c.modes5to9[mode - 5]);
            if (expected.isEmpty())
                continue;
            EXPECT_EQ(ContractedPrice(t, false, mode), *Currency::parse(expected))
                << c.list << " at " << c.discount << " % in mode " << mode;
        }
    }
}

TEST(ContractCoverage, YearAndGroupCoverage)
{
    ServiceTerms t = groupTerms(200);
    t.grBearType = NoBear;
    ClassLimits limits;
    limits.yearCoverage = 1000;
    UsedAmounts used;
    used.yearCoShare = 950;
    // The year has 1000 - 950 = 50 left, less than the share of 180.
    EXPECT_EQ(CapCompanyShare(180, t, limits, used), Currency(50));
    t.grCoverage = 500;
    used.groupCoShare = 480;
    // The group has 500 - 480 = 20 left, below the year's 50.
    EXPECT_EQ(CapCompanyShare(180, t, limits, used), Currency(20)) << "the smallest of the three limits";
    limits.isMaxDayBear = true;
    limits.maxDayBear = 50;
    EXPECT_EQ(DayComplement(limits, 10), Currency()) << "a maximum is not topped up on an ordinary visit";
    EXPECT_EQ(DayComplement(limits, 10, Complement::Always), Currency(40)) << "but on a periodic one";
    EXPECT_EQ(DayComplement(limits, 50, Complement::Always), Currency()) << "nothing owed";
    limits.maxDayBear = Currency(-1);
    // Even when the complement is forced, an unset bear must not be used as the amount -1.
    EXPECT_EQ(DayComplement(limits, 10, Complement::Always), Currency()) << "no day bear set";
}

} // namespace
