// The client's dates and times: today in the working calendar, typed dates
// and ranges (only numbers ever reach the SQL condition), conversions that
// take either calendar, long date texts and clock texts.
#include "common/ClientDates.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/core/CoreNotice.h"
#include "toolkit/core/VelLanguage.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double FirstOf2020 = 43831; // days since 30 December 1899

WorkingCalendar hijri(int adjust = 0, bool amPm = false)
{
    return WorkingCalendar{true, adjust, amPm};
}

TEST(ClientDates, TodayInTheWorkingCalendar)
{
    EXPECT_EQ(TodayIntDate(WorkingCalendar{}, QDate(2024, 3, 5)), 20240305);
    EXPECT_EQ(TodayIntDate(WorkingCalendar{false, 3, false}, QDate(2024, 3, 5)), 20240305) << "shift is Hijri only";
    EXPECT_EQ(TodayIntDate(hijri(), QDate(2020, 1, 1)), 14410506);
    // The adjustment is added to the Gregorian day before the conversion: 31 December 2019 plus
    // one day is 1 January 2020, which is 6 Jumada 1st 1441. With -1 the day after leads to the
    // same date.
    EXPECT_EQ(TodayIntDate(hijri(1), QDate(2019, 12, 31)), 14410506) << "Hijri date of tomorrow";
    EXPECT_EQ(TodayIntDate(hijri(-1), QDate(2020, 1, 2)), 14410506);
}

struct ParseCase
{
    const char16_t *text;
    int date;
};

TEST(ClientDates, ParseIntDate)
{
    // The result is year * 10000 + month * 100 + day, so 5-3-2024 gives 20240000 + 300 + 5. A
    // leading separator is skipped, a missing year counts as 0 and leaves 305, and a part that is
    // no number counts as 0. The parser does not check that the day exists, as 31/2/2023 shows; a
    // year too large for the packed number gives 0.
    const ParseCase cases[] = {
        {u"5-3-2024", 20240305},
        {u"5/3/2024", 20240305},
        {u"5 3 2024", 20240305},
        {u"05.03.2024", 20240305},
        {u"5:3:2024", 20240305},
        {u"5\\3\\2024", 20240305},
        {u"/5/3/2024", 20240305},
        {u"5/3", 305},
        {u"x/3/2024", 20240300},
        {u"31/2/2023", 20230231},
        {u"", 0},
        {u"1/1/99999999", 0},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(ParseIntDate(QStringView(c.text)), c.date) << QString::fromUtf16(c.text).toStdString();
}

TEST(ClientDates, ConversionsTakeEitherCalendar)
{
    // The parts are converted in place, so the second call takes the result of the first and must
    // lead back to the start.
    int16_t d = 1, m = 1, y = 2020;
    GregorianToHijriParts(d, m, y);
    EXPECT_EQ((std::array<int16_t, 3>{d, m, y}), (std::array<int16_t, 3>{6, 5, 1441}));
    HijriToGregorianParts(d, m, y);
    EXPECT_EQ((std::array<int16_t, 3>{d, m, y}), (std::array<int16_t, 3>{1, 1, 2020}));

    EXPECT_EQ(AnyIntDateToDate(20200101), FirstOf2020);
    EXPECT_EQ(AnyIntDateToDate(14410506), FirstOf2020);
    // Unlike ParseIntDate, the conversions check the day: a month 13, a day 0 or 31 February gives
    // 0.
    for (int noDay : {0, 20230231, 14411301, 14410500, -5})
        EXPECT_EQ(AnyIntDateToDate(noDay), 0) << noDay;

    // The date itself tells which calendar it belongs to, so the same call converts both ways.
    const std::pair<int, int> swaps[] = {
        {20200101, 14410506}, {14410506, 20200101}, {13000101, 18821111}, {20761127, 15000101}};
    for (auto [from, to] : swaps)
        EXPECT_EQ(SwapIntDateCalendar(from), to) << from;
    // 14410531 is refused because a Hijri month has at most 30 days.
    for (int noDay : {0, 20230231, 20241301, 14411301, 14410500, 14410531})
        EXPECT_EQ(SwapIntDateCalendar(noDay), 0) << noDay;
}

struct LongCase
{
    int date;
    int shift;
    bool withTime;
    bool useHijri;
    bool arabic;
    const char *text; // UTF-8
};

TEST(ClientDates, LongDateText)
{
    // The shift counts only for a Hijri date: it is taken off before the weekday is found, so 6
    // Jumada 1st moves from Wednesday to Tuesday while the printed day stays 6. With the Gregorian
    // calendar both the shift and the time flag leave the text unchanged. A Gregorian date under
    // the Hijri setting keeps its Gregorian month name but loses the dot and the comma.
    const LongCase cases[] = {
        {20200101, 0, false, false, false, "Wed. 1 January, 2020"},
        {20200101, 5, true, false, false, "Wed. 1 January, 2020"},
        {14410506, 0, false, true, false, "Wed 6 Jumada 1st 1441"},
        {14410506, 1, false, true, false, "Tue 6 Jumada 1st 1441"},
        {14410506, 0, false, true, true, "الأربعاء 6 جماد أول 1441"},
        {20200101, 0, false, true, false, "Wed 1 January 2020"},
        {20200101, 0, true, true, true, "الأربعاء 1 يناير 2020 (12:0 ص)"},
    };
    for (const LongCase &c : cases) {
        const WorkingCalendar calendar{c.useHijri, 0, false};
        EXPECT_EQ(LongDateText(c.date, c.shift, c.withTime, calendar, c.arabic).toStdString(), std::string(c.text))
            << c.date << " shift " << c.shift;
    }
}

TEST(ClientDates, FixedDateTexts)
{
    EXPECT_EQ(IntDateToSlashText(20240305), u"05/03/2024"_s);
    EXPECT_EQ(IntDateToDashText(20240305), u"05-03-2024"_s);
    EXPECT_EQ(IntDateToISOText(20240305), u"2024-03-05"_s);
    EXPECT_EQ(IntDateToISOText(14450909), u"1445-09-09"_s);
    // These texts only split the number into its digits, so 0 yields zeros instead of an empty
    // text.
    EXPECT_EQ(IntDateToSlashText(0), u"00/00/0000"_s);
}

struct ClockCase
{
    int value;
    bool amPm;
    const char *text; // UTF-8
};

TEST(ClientDates, IntTimeToText)
{
    // The value is hours * 100 + minutes: 30 is half past midnight and shows as 12:30 on the
    // twelve-hour clock. 2460 is no clock time and falls back to 0:00.
    const ClockCase cases[] = {
        {1305, true, "1:05 م"}, {30, true, "12:30 ص"}, {1200, true, "12:00 م"}, {0, true, "12:00 ص"},
        {1305, false, "13:05"}, {905, false, "9:05"},  {0, false, "0:00"},      {2460, false, "0:00"},
    };
    for (const ClockCase &c : cases)
        EXPECT_EQ(IntTimeToText(c.value, WorkingCalendar{false, 0, c.amPm}).toStdString(), std::string(c.text))
            << c.value;
}

struct MinutesCase
{
    int minutes;
    bool twelveHour;
    bool amPm;
    bool arabic;
    const char *text; // UTF-8
};

TEST(ClientDates, MinutesToTimeText)
{
    // Here the value is minutes since midnight: 870 is 14 * 60 + 30. The hour after midnight stays
    // 00, where IntTimeToText writes 12, and zero or less gives an empty text. The suffix needs
    // both the twelve-hour form and the calendar's amPm flag.
    const MinutesCase cases[] = {
        {870, true, true, false, "02:30p"}, {45, true, true, false, "00:45a"}, {720, true, true, false, "12:00p"},
        {870, true, true, true, "02:30م"},  {45, true, true, true, "00:45ص"},  {870, false, true, false, "14:30"},
        {870, true, false, false, "02:30"}, {0, true, true, false, ""},        {-5, false, false, false, ""},
    };
    for (const MinutesCase &c : cases)
        EXPECT_EQ(MinutesToTimeText(c.minutes, c.twelveHour, WorkingCalendar{false, 0, c.amPm}, c.arabic).toStdString(),
                  std::string(c.text))
            << c.minutes;
    // The calendar's amPm flag also picks the clock here: with it off the result is 14:30, while
    // MinutesToTimeText gives 02:30 for the same arguments.
    EXPECT_EQ(MinutesToTimeTextBySetting(870, true, WorkingCalendar{false, 0, false}, false), u"14:30"_s);
    EXPECT_EQ(MinutesToTimeTextBySetting(870, true, WorkingCalendar{false, 0, true}, false), u"02:30p"_s);
}

struct RangeCase
{
    const char16_t *text;
    const char *condition; // empty when refused
    const char *error;
};

TEST(ClientDates, DateRangeFilter)
{
    const char *noDates = "No date(s) enetered.";
    const char *badRange = "Incorrect date range. You can only enter one date or two dates separated by blank space.";
    // Extra blanks are ignored and two dates keep the order typed. In 1'/1/2024 the day is no
    // number and becomes 0, so the quote never reaches the condition. The last text has four
    // words, more than the two allowed, and is refused.
    const RangeCase cases[] = {
        {u"1/1/2024", "Trans_date = 20240101", ""},
        {u"  1/1/2024   31/1/2024 ", "Trans_date Between 20240101 And 20240131", ""},
        {u"31-1-2024 1-1-2024", "Trans_date Between 20240131 And 20240101", ""},
        {u"1'/1/2024", "Trans_date = 20240100", ""},
        {u"", "", noDates},
        {u"   ", "", noDates},
        {u"1/1/2024 2/1/2024 3/1/2024", "", badRange},
        {u"1/1/2024' OR 1=1 --", "", badRange},
    };
    const QRegularExpression numbersOnly(u"^Trans_date (= -?\\d+|Between -?\\d+ And -?\\d+)$"_s);
    for (const RangeCase &c : cases) {
        const std::string where = QString::fromUtf16(c.text).toStdString();
        const DateFilter filter = DateRangeFilter(QStringView(c.text), u"Trans_date"_s);
        EXPECT_EQ(filter.condition.toStdString(), std::string(c.condition)) << where;
        EXPECT_EQ(filter.errorE.toStdString(), std::string(c.error)) << where;
        // A refusal fills both languages and a success neither.
        EXPECT_EQ(filter.errorA.isEmpty(), filter.errorE.isEmpty()) << where;
        if (filter.ok()) {
            EXPECT_TRUE(numbersOnly.match(filter.condition).hasMatch()) << where;
        }
    }
}

TEST(ClientDates, ParseDateRange)
{
    const DateRange one = ParseDateRange(u"5-3-2024");
    EXPECT_TRUE(one.ok());
    // A single date fills both ends, so callers can treat it as a range of one day.
    EXPECT_EQ(one.from, 20240305);
    EXPECT_EQ(one.to, 20240305);
    const DateRange two = ParseDateRange(u"1/3/2024 31/3/2024");
    EXPECT_EQ(two.from, 20240301);
    EXPECT_EQ(two.to, 20240331);
    const DateRange refused = ParseDateRange(u"1 2 3 4");
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.errorA, u"مجال التاريخ غير صحيح. يمكن فقط كتابة تاريخ واحد أو تاريخين يفصل بينهما مسافة."_s);
    EXPECT_EQ(refused.from, 0);
}

TEST(ClientDates, TheScreensFormsShowTheRefusalInTheInterfaceLanguageAndAbort)
{
    QStringList shown;
    // The handler collects the notices in a local list by reference, so the previous one must be
    // put back before the test ends.
    const auto previous = CoreNotice::setErrorHandler([&](const QString &text, CoreNotice::Style) { shown << text; });
    EXPECT_EQ(DateRangeFilterOrAbort(u"1/3/2024 31/3/2024", u"Bill_date"_s),
              u"Bill_date Between 20240301 And 20240331"_s);
    EXPECT_EQ(ParseDateRangeOrAbort(u"5-3-2024").to, 20240305);
    EXPECT_TRUE(shown.isEmpty());

    EXPECT_THROW(DateRangeFilterOrAbort(u" ", u"Bill_date"_s), SilentAbort);
    // The direction is shared by the whole program and selects the Arabic text; it is switched
    // back so that later tests still get English.
    Vel::SetAppRightToLeft(true);
    EXPECT_THROW(ParseDateRangeOrAbort(u"1 2 3"), SilentAbort);
    Vel::SetAppRightToLeft(false);
    CoreNotice::setErrorHandler(previous);
    EXPECT_EQ(shown,
              (QStringList{u"No date(s) enetered."_s,
                           u"مجال التاريخ غير صحيح. يمكن فقط كتابة تاريخ واحد أو تاريخين يفصل بينهما مسافة."_s}));
}

} // namespace
