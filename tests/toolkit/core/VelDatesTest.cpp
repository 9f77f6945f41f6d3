/*
 * Checks dates held as the integer yyyymmdd and times held as hhmm, along with their conversion to
 * day numbers, Qt types and text. Gregorian and Hijri dates share the integer form and the year
 * alone tells them apart, so many tables mix both. The value 0 stands for no date and is also what
 * most conversions return for input they refuse. Month arithmetic and month lengths follow the
 * calendar of the date they are given.
 */
#include "toolkit/core/HijriCalendar.h"
#include "toolkit/core/VelDateNames.h"
#include "toolkit/core/VelDates.h"

#include <gtest/gtest.h>

using namespace Vel;

TEST(VelDates, BuildsAndSplitsIntegerDatesAndTimes)
{
    EXPECT_EQ(MakeIntDate(2024, 3, 5), 20240305);
    EXPECT_EQ(MakeIntTime(13, 5), 1305);
    int y = 0, m = 0, d = 0;
    SplitIntDate(14410506, y, m, d);
    EXPECT_EQ(y, 1441);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(d, 6);
    EXPECT_EQ(IntDateYear(20240305), 2024);
    EXPECT_EQ(IntDateMonth(20240305), 3);
    EXPECT_EQ(IntDateDay(20240305), 5);
    int date = 20240305;
    // Changes only the last two digits of the variable passed in; year and month stay.
    SetIntDateDay(date, 29);
    EXPECT_EQ(date, 20240329);
}

TEST(VelDates, ValidityAndCalendarOfIntegerDates)
{
    struct Case
    {
        int date;
        bool valid;
        bool hijri;
    };
    // Years 1900 to 2099 are Gregorian and 1300 to 1499 Hijri; the entries just outside, such as
    // 18991231 and 15000101, are neither valid nor Hijri. Validity does not look at the length of
    // the month, so 31 February passes here.
    const Case cases[] = {
        {0, false, false},        {20230231, true, false}, // day only checked against 1..31
        {20230232, false, false}, {20231301, false, false}, {20230001, false, false}, {19000101, true, false},
        {20991231, true, false},  {18991231, false, false}, {21000101, false, false}, {13000101, true, true},
        {14991230, true, true},   {15000101, false, false}, {12991230, false, false}, {-20230101, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsValidIntDate(c.date), c.valid) << c.date;
        EXPECT_EQ(IsHijriIntDate(c.date), c.hijri) << c.date;
    }
}

TEST(VelDates, IntDateToDateRefusesHijriAndImpossibleDays)
{
    // Day numbers count from 30 December 1899 as 0, which makes 1 January 1900 day 2. The 0.0 for
    // that first day is therefore the same value as the one for a refused date.
    EXPECT_EQ(IntDateToDate(18991230), 0.0);
    EXPECT_EQ(IntDateToDate(19000101), 2.0);
    EXPECT_EQ(IntDateToDate(20200101), 43831.0);
    EXPECT_EQ(IntDateToDate(0), 0.0);
    EXPECT_EQ(IntDateToDate(20230231), 0.0);
    EXPECT_EQ(IntDateToDate(14410506), 0.0); // a Hijri date is no Gregorian day
    EXPECT_EQ(IntDateToDate(20231301), 0.0);
    // The fraction is the time of day, here 18:00, and does not move the date.
    EXPECT_EQ(DateToIntDate(43831.75), 20200101);
    EXPECT_EQ(DateToIntDate(0.0), 0);
    EXPECT_EQ(DateToIntDate(-5.5), 0);
    // Not-a-number and huge values have to be caught before the conversion to an integer, which is
    // undefined for them in C++.
    EXPECT_EQ(DateToIntDate(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(DateToIntDate(1e12), 0);
}

TEST(VelDates, DateAndDateTimeAreInverseOverTheGregorianRange)
{
    for (QDate day(1900, 1, 1); day.year() < 2100; day = day.addDays(1)) {
        const int intDate = QDateToIntDate(day);
        ASSERT_EQ(DateToIntDate(IntDateToDate(intDate)), intDate) << intDate;
    }
}

TEST(VelDates, ConvertsTimesOfDay)
{
    // This is 13:05:30. Seconds are cut off, not rounded, and the day part is ignored.
    EXPECT_EQ(TimeToIntTime(43831.0 + (13 * 60 + 5) / 1440.0 + 30 / 86400.0), 1305);
    EXPECT_EQ(TimeToIntTime(0.5), 1200);
    EXPECT_EQ(TimeToIntTime(std::numeric_limits<double>::infinity()), 0);
    EXPECT_DOUBLE_EQ(IntTimeToTime(1305), (13 * 60 + 5) / 1440.0);
    // 1439 / 1440 has no exact binary form, so a plain cut could lose a minute; the way back must
    // still give 2359.
    EXPECT_EQ(TimeToIntTime(IntTimeToTime(2359)), 2359);
    // Hour 24, minute 60, a negative number and one with too many digits.
    const int outOfRange[] = {2400, 1260, -5, 99999};
    for (int t : outOfRange)
        EXPECT_EQ(IntTimeToTime(t), 0.0) << t;
    EXPECT_EQ(QTimeToIntTime(QTime(9, 5, 59)), 905);
    EXPECT_EQ(QTimeToIntTime(QTime(23, 59)), 2359);
    // An invalid QTime gives 0, the same value as midnight.
    EXPECT_EQ(QTimeToIntTime(QTime()), 0);
}

TEST(VelDates, ReadsDatesAndTimesFromText)
{
    struct DateCase
    {
        const char16_t *text;
        int date;
    };
    // Day comes first, then month, then year, and several separators may be mixed. A missing year
    // counts as 0, so "5/3" gives 3 * 100 + 5 = 305. An unreadable day also counts as 0 and leaves
    // 20240300, which is not a valid date.
    const DateCase dates[] = {
        {u"5/3/2024", 20240305}, {u"05-03-2024", 20240305},
        {u"5.3.2024", 20240305}, {u"5:3\\2024", 20240305},
        {u"5/3", 305},           {u"", 0},
        {u"x/3/2024", 20240300}, {u"/5/3/2024", 20240305}, // one leading separator is dropped
    };
    for (const DateCase &c : dates)
        EXPECT_EQ(TextToIntDate(QString::fromUtf16(c.text)), c.date) << QString::fromUtf16(c.text).toStdString();

    struct TimeCase
    {
        const char16_t *text;
        int time;
    };
    // Unlike in dates, one unreadable part makes the whole time 0, and so does a missing
    // separator. Blanks around the parts are allowed.
    const TimeCase times[] = {
        {u"9:05", 905}, {u"9.05", 905}, {u" 13 : 5 ", 1305}, {u"9", 0}, {u"", 0}, {u"a:05", 0}, {u"9:x", 0},
    };
    for (const TimeCase &c : times)
        EXPECT_EQ(TextToIntTime(QString::fromUtf16(c.text)), c.time) << QString::fromUtf16(c.text).toStdString();
}

TEST(VelDates, WritesIntegerDatesAsText)
{
    EXPECT_EQ(IntDateToText(20240305), QStringLiteral("05-03-2024"));
    EXPECT_EQ(IntDateToText(14410506), QStringLiteral("06-05-1441"));
    EXPECT_EQ(IntDateToText(0), QStringLiteral("00-00-0000"));
    EXPECT_EQ(IntDateToLongText(20200101, false), QStringLiteral("Wed. 1 January, 2020"));
    // The weekday comes from the matching Gregorian day: 6 of month 5, 1441 is 1 January 2020, so
    // both texts say Wednesday.
    EXPECT_EQ(IntDateToLongText(14410506, false), QStringLiteral("Wed. 6 Jumada 1st, 1441"));
    EXPECT_EQ(IntDateToLongText(20200101, true), QStringLiteral("الأربعاء 1 يناير, 2020"));
    EXPECT_EQ(IntDateToLongText(14410906, true), QStringLiteral("الثلاثاء 6 رمضان, 1441"));
    // Month 13 has neither a weekday nor a name; both stay empty while day and year are still
    // written.
    EXPECT_EQ(IntDateToLongText(20241305, false), QStringLiteral(" 5 , 2024"));
}

TEST(VelDates, CountsDaysOfMonthsInBothCalendars)
{
    struct Case
    {
        int date;
        int days;
    };
    // The day of the date plays no part, and a month that does not exist has 0 days. 2000 is a
    // leap year and 2100 is not. Hijri months alternate between 30 and 29 days, and the twelfth
    // has 30 in a leap year.
    const Case cases[] = {
        {20240215, 29}, {20230201, 28}, {21000201, 28}, {20000201, 29}, {20240430, 30},
        {20241231, 31}, {14410101, 30}, {14410201, 29}, {14411201, 29}, // 1441 is no leap year
        {14421201, 30}, // 1442 is one
        {14991201, 30}, {13000201, 29}, {20241301, 0},  {0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DaysInIntMonth(c.date), c.days) << c.date;
}

TEST(VelDates, ShiftsByMonthsAndYears)
{
    struct Case
    {
        int date;
        int months;
        int expected;
    };
    // A day beyond the end of the target month is pulled back to its last day: 31 January 2024
    // plus one month is 29 February. A start date that does not exist, like 31 February, gives 0.
    const Case cases[] = {
        {20240131, 1, 20240229},
        {20240131, -2, 20231130},
        {20240229, 12, 20250228},
        {20241215, 1, 20250115},
        {20230231, 1, 0},
        {0, 3, 0},
        // A Hijri date moves by Hijri months.
        {14410506, 1, 14410606},
        {14410506, 0, 14410506},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IncIntDateMonths(c.date, c.months), c.expected) << c.date << " " << c.months;
    // The same limit holds for years: 29 February becomes the 28th in 2025 but stays in 2020,
    // itself a leap year.
    EXPECT_EQ(IncIntDateYears(20240229, 1), 20250228);
    EXPECT_EQ(IncIntDateYears(20240229, -4), 20200229);
}
