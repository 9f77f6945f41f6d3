// Which Integer dates name real days and which Integer times real times of
// day, in both calendars.
#include "platform/base/RealDates.h"

#include <gtest/gtest.h>

using namespace dates;

TEST(RealDates, DaysThatExistInEitherCalendar)
{
    struct Case
    {
        int date;
        bool real;
    };
    // An Integer date packs year, month and day as YYYYMMDD, so 20240229 splits into 2024, 2 and
    // 29. Years in the 1300s and 1400s are checked as Hijri and 1900 onward as Gregorian; the rows
    // on both sides of an edge, such as 12991230 and 13000101, pin where the ranges begin and end.
    const Case cases[] = {
        {20240229, true},  {20230229, false}, {20000229, true},  {21000228, false}, // 2100 is outside the years
        {20260230, false}, {20261231, true},  {20261232, false}, {20261301, false}, {20260001, false},
        {20260100, false}, {19000101, true},  {18991231, false}, {0, false},        {-20260101, false},
        {14480730, true},  {14480829, true},  {14480830, false}, // Sha'ban has 29 days
        {14480930, true},  {14481229, true},  {14481230, false}, // 1448 is no leap year
        {14421230, true},  {14991230, true},  {13000101, true},  {15000101, false}, {12991230, false},
        {14481301, false}, {14480031, false}, {14480100, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsRealIntDate(c.date), c.real) << c.date;
}

TEST(RealDates, HijriMonthLengths)
{
    EXPECT_EQ(HijriMonthDays(1448, 1), 30);
    EXPECT_EQ(HijriMonthDays(1448, 8), 29);
    EXPECT_EQ(HijriMonthDays(1448, 12), 29);
    EXPECT_EQ(HijriMonthDays(1442, 12), 30);
    // A month outside 1 to 12 yields 0 rather than the length of some neighbouring month.
    EXPECT_EQ(HijriMonthDays(1442, 13), 0);
    EXPECT_EQ(HijriMonthDays(1442, 0), 0);
    int leapYears = 0;
    // Thirty years in a row, 1441 to 1470, cover one whole cycle wherever in it they start.
    for (int year = 1441; year < 1471; ++year)
        leapYears += IsHijriLeapYear(year);
    EXPECT_EQ(leapYears, 11) << "11 leap years in every 30";
}

TEST(RealDates, TimesOfDay)
{
    struct Case
    {
        int time;
        bool real;
    };
    // A time is hour times 100 plus minute, so 905 is 9:05 and 0 is midnight. 960 and 1299 fail on
    // minutes above 59, 2400 on its hour.
    const Case cases[] = {
        {0, true},     {2359, true}, {905, true},   {1230, true},  {-5, false},
        {2400, false}, {960, false}, {1299, false}, {-100, false}, {99999, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsRealIntTime(c.time), c.real) << c.time;
}
