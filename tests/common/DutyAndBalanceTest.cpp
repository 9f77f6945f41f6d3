// The duty and balance rules without a server: the duty-table day of a date of
// either calendar with the record's day adjustment, the duty answer of a
// day's periods, and the balance text with its side.
#include "common/ClientDates.h"
#include "common/DutyAndBalance.h"

#include <gtest/gtest.h>

namespace {

TEST(DutyAndBalance, DutyDayCountsFromSaturdayAfterTheAdjustment)
{
    const int saturday = 20240106; // 6 January 2024
    const int hijriSaturday = SwapIntDateCalendar(saturday);
    ASSERT_GT(hijriSaturday, 14000000);
    struct Case
    {
        int date, adjust, day;
    };
    const Case cases[] = {
        {saturday, 0, 1},
        {20240107, 0, 2},
        {20240112, 0, 7}, // Sunday, Friday
        {20240107, 1, 1},
        {saturday, 1, 7}, // the day before
        {hijriSaturday, 0, 1},
        {SwapIntDateCalendar(20240107), 1, 1},
        {0, 0, 0},
        {20240231, 0, 0}, // no real day
    };
    for (const Case &c : cases)
        EXPECT_EQ(DutyDayId(c.date, c.adjust), c.day) << c.date << " adjust " << c.adjust;
}

TEST(DutyAndBalance, DutyTypeOfADaysPeriods)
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

TEST(DutyAndBalance, BalanceTextCarriesTheSideWithoutTheSign)
{
    EXPECT_EQ(BalanceSideText(Currency(200), false), QStringLiteral("200.00 Debitor"));
    EXPECT_EQ(BalanceSideText(*Currency::parse(u"-12.5"), false), QStringLiteral("12.50 Creditor"));
    EXPECT_EQ(BalanceSideText(*Currency::parse(u"0.0001"), true), QStringLiteral("0.0001 مدين"));
    EXPECT_EQ(BalanceSideText(Currency(-3), true), QStringLiteral("3.00 دائن"));
    EXPECT_TRUE(BalanceSideText(Currency(), false).isEmpty());
}

} // namespace
