// Stored dates of both calendars compared as real days, with the adjustment
// each was written under.
#include "domain/dates/RealDays.h"
#include "domain/dates/StoredAdjust.h"

#include <gtest/gtest.h>

using namespace days;

namespace {

long long day(int y, int m, int d)
{
    return QDate(y, m, d).toJulianDay();
}

} // namespace

// 30 Rajab 1448 is Friday 8 January 2027 in the tabular calendar; written
// with adjustment 1 it names Thursday 7 January.
TEST(RealDays, AHijriDateNamesItsDayMovedBackByItsAdjustment)
{
    struct Case
    {
        int date;
        int adjust;
        long long real;
    };
    const Case cases[] = {
        {14480730, 0, day(2027, 1, 8)},
        {14480730, 1, day(2027, 1, 7)},
        {14480730, -2, day(2027, 1, 10)},
        {14480801, 1, day(2027, 1, 8)},
        {20270107, 1, day(2027, 1, 7)}, // a Gregorian date takes none
        {14480830, 0, 0},
        {20260230, 0, 0},
        {0, 0, 0},
        {20261301, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RealDay(c.date, c.adjust), c.real) << c.date << " " << c.adjust;
    EXPECT_TRUE(SameDay(14480730, 1, 20270107, 0));
    EXPECT_FALSE(SameDay(14480730, 0, 20270107, 0));
    EXPECT_FALSE(SameDay(14480830, 0, 14480830, 0)) << "no day is never the same day";
}

TEST(RealDays, ARealDayWrittenInEitherCalendar)
{
    const long long d = day(2027, 1, 7);
    EXPECT_EQ(DateOf(d, false, 1), 20270107);
    EXPECT_EQ(DateOf(d, true, 0), 14480729);
    EXPECT_EQ(DateOf(d, true, 1), 14480730);
    EXPECT_EQ(DateLike(d, 14470101, 1), 14480730);
    EXPECT_EQ(DateLike(d, 20000101, 1), 20270107);
    EXPECT_EQ(DateOf(day(2100, 1, 1), false, 0), 0);
    EXPECT_EQ(DateOf(day(2080, 1, 1), true, 0), 0) << "after 1499";
    EXPECT_EQ(DateOf(0, false, 0), 0);
    // Dates written again under another adjustment name the same days.
    EXPECT_EQ(SameDayUnder(14480706, 0, 1), 14480707);
    EXPECT_EQ(SameDayUnder(14480701, 1, 0), 14480629) << "29 Jumada II";
    EXPECT_EQ(SameDayUnder(20261215, 0, 2), 20261215);
    EXPECT_EQ(SameDayUnder(14480830, 0, 1), 14480830) << "no day stays";
    for (int adjust = MinAdjust; adjust <= MaxAdjust; ++adjust)
        for (long long r = day(2026, 11, 1); r < day(2027, 3, 1); ++r) {
            ASSERT_EQ(RealDay(DateOf(r, true, adjust), adjust), r) << r << " " << adjust;
            ASSERT_EQ(RealDay(DateOf(r, false, adjust), adjust), r) << r << " " << adjust;
        }
}

TEST(RealDays, RangesOfDays)
{
    const Days december{day(2026, 12, 1), day(2026, 12, 31)};
    EXPECT_TRUE(december.contains(day(2026, 12, 1)));
    EXPECT_TRUE(december.contains(day(2026, 12, 31)));
    EXPECT_FALSE(december.contains(day(2027, 1, 1)));
    EXPECT_FALSE(december.contains(0));
    EXPECT_TRUE((Days{0, day(2026, 12, 1)}).contains(day(1990, 1, 1))) << "an open side";
    EXPECT_TRUE(december.overlaps({day(2026, 12, 31), day(2027, 1, 5)})) << "a shared last day";
    EXPECT_FALSE(december.overlaps({day(2027, 1, 1), day(2027, 1, 5)}));
    EXPECT_TRUE(december.overlaps({0, day(2026, 12, 1)}));

    // A Hijri period read with its adjustment: 1 to 30 Rajab 1448 under adjustment 1.
    const std::optional<Days> rajab = Between(14480701, 14480730, 1);
    ASSERT_TRUE(rajab);
    EXPECT_EQ(rajab->first, day(2026, 12, 9));
    EXPECT_EQ(rajab->last, day(2027, 1, 7));
    EXPECT_EQ(Between(0, 20261231, 0)->first, 0) << "0 leaves the side open";
    EXPECT_FALSE(Between(20261301, 20261231, 0)) << "no day refuses the range";
    EXPECT_FALSE(Between(20261201, 14480830, 0));
}

TEST(RealDays, TheYearOfADateInItsOwnCalendar)
{
    const Days gregorian = YearOf(20261115, 0);
    EXPECT_EQ(gregorian.first, day(2026, 1, 1));
    EXPECT_EQ(gregorian.last, day(2026, 12, 31));
    // 1448 began on 16 June 2026 and, no leap year, ends on 29 Dhu al-Hijja (4 June 2027).
    const Days hijri = YearOf(14480705, 0);
    EXPECT_EQ(hijri.first, day(2026, 6, 16));
    EXPECT_EQ(hijri.last, day(2027, 6, 4));
    EXPECT_EQ(YearOf(14480705, 1).first, day(2026, 6, 15));
    EXPECT_EQ(YearOf(14480830, 0).first, 0);
    EXPECT_TRUE(hijri.contains(day(2026, 11, 20))) << "a Gregorian November visit lies in Hijri 1448";
}

TEST(RealDays, Adjustments)
{
    EXPECT_TRUE(IsAdjust(-2));
    EXPECT_TRUE(IsAdjust(2));
    EXPECT_FALSE(IsAdjust(3));
    EXPECT_FALSE(IsAdjust(-3));
}

// What an iAdjust column may be written with, as the database hands a
// written value over: NULL or a whole number of the settings' range; the
// refusal names the table and the value in both languages.
// Months of both calendars stand in the order of their first days: from
// November 2026 to June 2027 Jumada II 1448 (from 11 November), December,
// Rajab 1448 (from 10 December), January 2027, Muharram 1449 (from 16 June);
// a Gregorian month before a Hijri one that starts the same day; no month 0.
TEST(RealDays, MonthsOfBothCalendarsByTheirFirstDays)
{
    const std::pair<int, int> ordered[] = {{1448, 6}, {2026, 12}, {1448, 7}, {2027, 1}, {1449, 1}};
    for (size_t i = 1; i < std::size(ordered); ++i)
        EXPECT_LT(days::MonthOrder(ordered[i - 1].first, ordered[i - 1].second),
                  days::MonthOrder(ordered[i].first, ordered[i].second))
            << ordered[i].first << "/" << ordered[i].second;
    // 1 Rajab 1448 is 10 December 2026: a month from then in Gregorian would come first.
    ASSERT_EQ(days::RealDay(14480701, 0), days::RealDay(20261210, 0));
    EXPECT_EQ(days::MonthOrder(1448, 7), days::MonthOrder(2026, 12) + 2 * 9 + 1);
    EXPECT_EQ(days::MonthOrder(2026, 13), 0);
    EXPECT_EQ(days::MonthOrder(2026, 0), 0);
    EXPECT_GT(days::MonthOrder(1899, 12), 0) << "the month of a date that names no day still has its place";
}

TEST(StoredAdjust, OnlyTheSettingsAdjustmentsOrNothing)
{
    const struct
    {
        QVariant value;
        bool kept;
    } cases[] = {
        {QVariant(), true},
        {QVariant(qlonglong(-2)), true},
        {QVariant(qlonglong(0)), true},
        {QVariant(2), true},
        {QVariant(qlonglong(3)), false},
        {QVariant(qlonglong(-3)), false},
        {QVariant(qlonglong(1) << 40), false},
        {QVariant(1.0), false},
        {QVariant(0.5), false},
        {QVariant(QStringLiteral("1")), false},
        {QVariant(QByteArray("\x01")), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsStoredAdjust(c.value), c.kept) << c.value.toString().toStdString();

    // The working calendar's own adjustment is kept as text, read as the
    // settings' loader reads a number.
    const struct
    {
        QVariant value;
        bool kept;
    } settings[] = {
        {QVariant(), true},          {QStringLiteral("-2"), true}, {QStringLiteral(" 2 "), true},
        {QVariant(1), true},         {QStringLiteral("3"), false}, {QStringLiteral("1.0"), false},
        {QStringLiteral(""), false}, {QStringLiteral("x"), false}, {QVariant(0.5), false},
    };
    for (const auto &c : settings)
        EXPECT_EQ(IsAdjustSetting(c.value), c.kept) << c.value.toString().toStdString();

    const QString why = StoredAdjustRefusal(QStringLiteral("XRays"), QVariant(qlonglong(7)));
    EXPECT_TRUE(
        why.startsWith(QStringLiteral("The Hijri adjustment (iAdjust) of XRays is a whole number from -2 to 2: 7 "
                                      "is refused | ")))
        << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("تعديل التاريخ الهجري"))) << why.toStdString();
    EXPECT_LT(StoredAdjustRefusal(QStringLiteral("XRays"), QString(500, u'x')).size(), 300)
        << "a long text is named by its start";
}
