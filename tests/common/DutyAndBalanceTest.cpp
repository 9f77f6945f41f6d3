// The duty and balance rules without a server: the duty-table day of a date of
// either calendar with the record's day adjustment, the duty answer of a
// day's periods, and the balance text with its side.
#include "common/ClientDates.h"
#include "common/DutyAndBalance.h"
#include "platform/base/MoneyDisplay.h"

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
    struct Case
    {
        const char16_t *balance;
        bool arabic, roundedToTwo;
        const char *text;
    };
    const Case cases[] = {
        {u"200", false, true, "200.00 Debitor"},
        {u"-12.5", false, true, "12.50 Creditor"},
        {u"208.725", false, true, "208.73 Debitor"}, // as the voucher's amount shows it
        {u"-1234.565", true, true, "1,234.57 دائن"},
        {u"208.725", false, false, "208.725 Debitor"}, // every place, with the setting off
        {u"0.0001", true, false, "0.0001 مدين"},
        {u"-3", true, true, "3.00 دائن"},
        {u"0.004", false, true, ""}, // shows as 0.00: no side
        {u"0", false, true, ""},
    };
    for (const Case &c : cases) {
        MoneyDisplay::setRoundedToTwo(c.roundedToTwo);
        EXPECT_EQ(BalanceSideText(*Currency::parse(c.balance), c.arabic), QString::fromUtf8(c.text))
            << QString::fromUtf16(c.balance).toStdString();
    }
    MoneyDisplay::setRoundedToTwo(true);
}

} // namespace
