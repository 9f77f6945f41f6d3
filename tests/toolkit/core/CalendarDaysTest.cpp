// The real days of dates of both calendars with the working calendar's
// adjustment, the Hijri month lengths against the calendar's own conversions,
// and month steps by the months of the date's calendar.
#include "platform/base/RealDates.h"
#include "toolkit/core/CalendarDays.h"
#include "toolkit/core/VelDates.h"

#include <gtest/gtest.h>

using namespace Vel;

// 30 Rajab 1448 is Friday 8 January 2027 in the tabular calendar; with the
// adjustment 1 the working calendar shows it a day earlier, on Thursday 7 January.
TEST(CalendarDays, TheRealDayOfAHijriDateTakesItsAdjustment)
{
    struct Case
    {
        int date;
        int adjust;
        int gregorian;
        int weekDay;
    };
    // Week days run from 1 for Saturday to 7 for Friday. With adjustment 1 the date 14480730 moves
    // from Friday 20270108 to Thursday 20270107, and with -1 to Saturday 20270109. Month 8 of 1448
    // has 29 days, so 14480830 is no date and gives 0, as 20260230 does.
    const Case cases[] = {
        {14480730, 0, 20270108, 7}, {14480730, 1, 20270107, 6}, {14480730, -1, 20270109, 1},
        {14480801, 1, 20270108, 7}, {20270107, 1, 20270107, 6}, // a Gregorian date takes none
        {14480830, 0, 0, 0},        {20260230, 0, 0, 0},        {0, 1, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GregorianDayOf(c.date, c.adjust), c.gregorian) << c.date << " " << c.adjust;
        EXPECT_EQ(WeekDayOf(c.date, c.adjust), c.weekDay) << c.date << " " << c.adjust;
    }
}

TEST(CalendarDays, TheWorkingHijriDateOfARealDay)
{
    struct Case
    {
        int gregorian;
        int adjust;
        int hijri;
    };
    // The adjustment is added to the real day before converting: 20270107 with 1 is read as
    // 20270108, which is 14480730. A Hijri date passed as the real day gives 0, and so does
    // 20770101, which falls in the Hijri year 1500.
    const Case cases[] = {
        {20270107, 0, 14480729}, {20270107, 1, 14480730}, {20270108, 1, 14480801}, {20270206, 1, 14480901},
        {20270206, 0, 14480829}, {20260230, 0, 0},        {14480730, 0, 0},        {20770101, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HijriDayOf(c.gregorian, c.adjust), c.hijri) << c.gregorian << " " << c.adjust;
    // Converting there and back with the same adjustment must return the same day, also across
    // month ends and on 29 February.
    for (int adjust : {-1, 0, 1, 2})
        for (int g : {20270107, 20270206, 20240229, 20261215})
            EXPECT_EQ(GregorianDayOf(HijriDayOf(g, adjust), adjust), g) << g << " " << adjust;
}

TEST(CalendarDays, SameDayInEitherCalendarAndDaysOnward)
{
    EXPECT_EQ(DayInCalendar(14480730, false, 1), 20270107);
    EXPECT_EQ(DayInCalendar(20270107, true, 1), 14480730);
    EXPECT_EQ(DayInCalendar(20270107, false, 1), 20270107);
    EXPECT_EQ(DayInCalendar(14480830, false, 0), 0);
    struct Case
    {
        int date;
        int days;
        int adjust;
        int expected;
    };
    // The step goes by the months of the date's own calendar, and the adjustment does not change
    // its result: 14480829 plus one day is 14480901 with adjustment 1, because that month has 29
    // days.
    const Case cases[] = {
        {14480729, 1, 0, 14480730}, {14480730, 1, 1, 14480801}, {14480829, 1, 1, 14480901}, {14480901, -1, 0, 14480829},
        {14481229, 1, 0, 14490101}, {20270131, 1, 0, 20270201}, {14480830, 1, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddDays(c.date, c.days, c.adjust), c.expected) << c.date << " " << c.days;
    // Dates of the two calendars cannot be compared as integers: 20270107 is the larger number but
    // the earlier day. With adjustment 1 both name the same day, so their day numbers are equal.
    EXPECT_LT(DayNumberOf(20270107, 0), DayNumberOf(14480730, 0)) << "8 January comes after 7 January";
    EXPECT_EQ(DayNumberOf(20270107, 0), DayNumberOf(14480730, 1));
}

TEST(CalendarDays, HijriMonthLengthsAgreeWithTheConversions)
{
    for (int year = 1300; year <= 1499; ++year)
        for (int month = 1; month <= 12; ++month)
            ASSERT_EQ(dates::HijriMonthDays(year, month), DaysInIntMonth(MakeIntDate(year, month, 1)))
                << year << "/" << month;
}

// The day numbers the stored-date rules count by (platform/base) name the same
// days as the calendar's conversions, over every day of the Hijri years.
TEST(CalendarDays, DayNumbersAgreeWithTheConversions)
{
    long long previous = 0;
    for (int year = 1300; year <= 1499; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= dates::HijriMonthDays(year, month); ++day) {
                const int hijri = MakeIntDate(year, month, day);
                const long long number = dates::DayNumber(hijri);
                ASSERT_EQ(number, DayNumberOf(hijri, 0)) << hijri;
                // Zero in previous marks the first day of the run. Every later day must be exactly
                // one more than the day before, so no number is skipped or repeated at the end of
                // a month or year.
                ASSERT_EQ(number, previous == 0 ? number : previous + 1) << hijri;
                ASSERT_EQ(dates::IntDateOfDayNumber(number, true), hijri);
                const int gregorian = GregorianDayOf(hijri, 0);
                // The first Hijri years fall before 1900, where the Gregorian side has no answer;
                // a day without a Gregorian date is left out of this comparison.
                if (gregorian != 0) {
                    ASSERT_EQ(dates::IntDateOfDayNumber(number, false), gregorian) << hijri;
                }
                previous = number;
            }
    // One day outside either end of the Hijri range, or before 19000101 on the Gregorian side,
    // gives 0 instead of a date. In the other direction, a date that does not exist has the day
    // number 0.
    EXPECT_EQ(dates::IntDateOfDayNumber(dates::DayNumber(13000101) - 1, true), 0);
    EXPECT_EQ(dates::IntDateOfDayNumber(dates::DayNumber(14991230) + 1, true), 0);
    EXPECT_EQ(dates::IntDateOfDayNumber(dates::DayNumber(19000101) - 1, false), 0);
    EXPECT_EQ(dates::DayNumber(14480830), 0);
}

TEST(CalendarDays, MonthStepsGoByTheMonthsOfTheDatesCalendar)
{
    struct Case
    {
        int date;
        int months;
        int expected;
    };
    // A day past the end of the target month is cut to its last day, counted from the original
    // date: 14480730 gives 14480829 after one month but 14480930 after two. Month 12 has 29 days
    // in 1448 and 30 in 1442. A step beyond the year 1499 gives 0.
    const Case cases[] = {
        {14480730, 1, 14480829}, {14480730, 2, 14480930}, {14480730, -1, 14480629}, {14481130, 1, 14481229},
        {14421130, 1, 14421230}, {14481215, 1, 14490115}, {14480115, -1, 14471215}, {14480730, 12, 14490730},
        {14480830, 1, 0},        {14991201, 1, 0},        {20240131, 1, 20240229},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IncIntDateMonths(c.date, c.months), c.expected) << c.date << " " << c.months;
    // Steps by years are cut in the same way: month 12 of 1443 has only 29 days.
    EXPECT_EQ(IncIntDateYears(14421230, 1), 14431229);
}
