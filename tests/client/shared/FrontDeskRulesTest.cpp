// The front desk's rules without a server: the duty-table day of a date of
// either calendar with the record's day adjustment, the duty answer of a
// day's periods, the VAT percentages by the tax settings, and the balance
// text with its side.
#include "client/shared/ClientDates.h"
#include "client/shared/FrontDeskRules.h"

#include <gtest/gtest.h>

namespace {

TEST(FrontDeskRules, DutyDayCountsFromSaturdayAfterTheAdjustment)
{
    const int saturday = 20240106; // 6 January 2024
    const int hijriSaturday = SwapIntDateCalendar(saturday);
    ASSERT_GT(hijriSaturday, 14000000);
    struct Case
    {
        int date, adjust, day;
    };
    const Case cases[] = {
        {saturday, 0, 1},          {20240107, 0, 2}, {20240112, 0, 7}, // Sunday, Friday
        {20240107, 1, 1},          {saturday, 1, 7}, // the day before
        {hijriSaturday, 0, 1},     {SwapIntDateCalendar(20240107), 1, 1},
        {0, 0, 0},                 {20240231, 0, 0}, // no real day
    };
    for (const Case &c : cases)
        EXPECT_EQ(DutyDayId(c.date, c.adjust), c.day) << c.date << " adjust " << c.adjust;
}

TEST(FrontDeskRules, DutyTypeOfADaysPeriods)
{
    const QList<DutyPeriod> day{{800, 1400}, {1600, 2000}};
    struct Case
    {
        int time;
        DutyType type;
    };
    for (const Case &c : {Case{800, DutyInPeriod}, Case{1400, DutyInPeriod}, Case{1300, DutyInPeriod},
                          Case{1500, DutyOutOfPeriod}, Case{2001, DutyOutOfPeriod}, Case{1700, DutyInPeriod}})
        EXPECT_EQ(DutyTypeOf(day, c.time), c.type) << c.time;
    EXPECT_EQ(DutyTypeOf({}, 1300), DutyNone);
}

TEST(FrontDeskRules, VatRatesFollowTheFirstChosenRule)
{
    struct Case
    {
        bool useTax, own, group, one, avoid, citizen;
        int vat, grVat;
    };
    const Case cases[] = {
        {false, true, true, true, false, false, 0, 0}, // tax off
        {true, true, true, true, false, false, 5, 10}, // the service's own rate comes first
        {true, false, true, true, false, false, 10, 10},
        {true, false, false, true, false, false, 15, 10},
        {true, false, false, false, false, false, 0, 0}, // no rule chosen
        {true, true, false, false, true, true, 0, 0},    // a citizen with the exemption
        {true, true, false, false, true, false, 5, 10},
        {true, true, false, false, false, true, 5, 10},
    };
    for (const Case &c : cases) {
        TaxSettings tax;
        tax.UseTax = c.useTax;
        tax.Each_Service_has_its_own_ratio = c.own;
        tax.Each_group_is_subject_to_its_own_ratio = c.group;
        tax.One_ratio_for_all_services = c.one;
        tax.Avoid_Saudian_of_tax = c.avoid;
        tax.Tax_Ratio = Currency(15);
        const VatRates r = ServiceVatRates(tax, Currency(5), Currency(10), c.citizen);
        EXPECT_EQ(r.vat, Currency(c.vat)) << &c - cases;
        EXPECT_EQ(r.grVat, Currency(c.grVat)) << &c - cases;
    }
}

TEST(FrontDeskRules, BalanceTextCarriesTheSideWithoutTheSign)
{
    EXPECT_EQ(BalanceSideText(Currency(200), false), QStringLiteral("200 Debitor"));
    EXPECT_EQ(BalanceSideText(*Currency::parse(u"-12.5"), false), QStringLiteral("12.5 Creditor"));
    EXPECT_EQ(BalanceSideText(*Currency::parse(u"0.0001"), true), QStringLiteral("0.0001 مدين"));
    EXPECT_EQ(BalanceSideText(Currency(-3), true), QStringLiteral("3 دائن"));
    EXPECT_TRUE(BalanceSideText(Currency(), false).isEmpty());
}

} // namespace
