#include "toolkit/core/HijriCalendar.h"
#include "toolkit/core/VelDates.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace Vel;

namespace {

// The tabular calendar written independently of the conversion: a year is
// leap when (14 + 11 * year) mod 30 < 11, odd months 30 days, even 29, the
// twelfth 30 in a leap year.
int hijriMonthLength(int year, int month)
{
    if (month % 2 == 1)
        return 30;
    if (month == 12 && (14 + 11 * year) % 30 < 11)
        return 30;
    return 29;
}

struct HijriDay
{
    int year, month, day;
    void next()
    {
        if (++day <= hijriMonthLength(year, month))
            return;
        day = 1;
        if (++month <= 12)
            return;
        month = 1;
        ++year;
    }
};

int hijriOf(QDate g)
{
    int d = g.day(), m = g.month(), y = g.year();
    GregorianToHijri(d, m, y);
    return MakeIntDate(y, m, d);
}

QDate gregorianOf(int y, int m, int d)
{
    HijriToGregorian(d, m, y);
    return QDate(y, m, d);
}

} // namespace

TEST(HijriCalendar, MatchesTheKnownDays)
{
    struct Case
    {
        QDate gregorian;
        int hijri;
    };
    const Case cases[] = {
        {QDate(2020, 1, 1), 14410506},
        {QDate(1882, 11, 11), 13000101},
        {QDate(2076, 11, 27), 15000101},
        {QDate(2076, 11, 26), 14991230},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hijriOf(c.gregorian), c.hijri) << c.gregorian.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(gregorianOf(c.hijri / 10000, c.hijri / 100 % 100, c.hijri % 100), c.gregorian) << c.hijri;
    }
}

// Walks every day from 1 Muharram 1300 to the last day of 1499: each
// Gregorian day converts to the next day of the independently counted Hijri
// calendar, and back to itself.
TEST(HijriCalendar, RoundTripsEveryDayOfTheSupportedRange)
{
    QDate gregorian(1882, 11, 11);
    HijriDay hijri{1300, 1, 1};
    int days = 0;
    while (hijri.year < 1500) {
        const int expected = MakeIntDate(hijri.year, hijri.month, hijri.day);
        ASSERT_EQ(hijriOf(gregorian), expected) << gregorian.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(gregorianOf(hijri.year, hijri.month, hijri.day), gregorian) << expected;
        const int intGregorian = QDateToIntDate(gregorian);
        if (IsValidIntDate(intGregorian)) {
            ASSERT_EQ(SwapCalendar(intGregorian), expected);
        }
        ASSERT_EQ(SwapCalendar(expected), intGregorian);
        hijri.next();
        gregorian = gregorian.addDays(1);
        ++days;
    }
    EXPECT_EQ(gregorian, QDate(2076, 11, 27));
    EXPECT_EQ(days, 70874); // 200 years of 354 days plus 74 leap days
}

TEST(HijriCalendar, SwapCalendarGivesDefinedResultsOutsideItsRange)
{
    struct Case
    {
        int input;
        int expected;
    };
    const Case cases[] = {
        {0, 0}, // no date stays no date
        {-20200101, -20200101}, // negative: no date
        {20201301, 20201301}, // month 13
        {20200001, 20200001}, // month 0
        {20200100, 20200100}, // day 0
        {20200132, 20200132}, // day 32
        {14411301, 14411301}, // Hijri month 13
        {5000101, 5000101}, // year 500 lies before the first Hijri year
        {20761127, 15000101}, // from here on the Hijri year is 1500 or more
        {20991231, 15231019},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SwapCalendar(c.input), c.expected) << c.input;
    EXPECT_FALSE(IsHijriIntDate(SwapCalendar(20761127)));
}
