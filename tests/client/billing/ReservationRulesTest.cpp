// The reservations' window-free rules as tables: the month calendar in both
// calendars and its typed edits, the search's where text and title, the
// day's query, the save checks' order, and the SMS notice's pieces.
#include "client/billing/ReservationCalendar.h"
#include "client/billing/ReservationSearch.h"
#include "client/billing/ReservationSms.h"
#include "client/billing/Reservations_DayRules.h"
#include "common/ReservationChecks.h"
#include "common/ReservationSave.h"
#include "domain/dates/DaySql.h"
#include "toolkit/core/HijriCalendar.h"
#include "toolkit/core/VelDateNames.h"
#include "toolkit/core/VelDates.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Checks the reservation rules as plain functions and values, most of them through tables of
// inputs and expected results. Days travel as yyyymmdd integers in either calendar and times as
// hhmm, so 930 is half past nine. The calendar tests call one object several times in a row, and
// each call starts from the day the last one left. cellText looks a calendar cell up by name; it
// gives an empty text for a cell holding 0 and "?" for an unknown name, so a misspelt name can't
// pass as an empty cell.
QString cellText(const CalendarMonth &m, const char *name)
{
    for (int i = 0; i < CalendarMonth::Cells; ++i)
        if (ReservationCalendar::CellName(i) == QLatin1String(name))
            return m.cells[size_t(i)] ? QString::number(m.cells[size_t(i)]) : QString();
    return QStringLiteral("?");
}

TEST(ReservationCalendar, MonthLayoutsInBothCalendars)
{
    // March 2024 has 31 days and starts on a Friday: weeks 1 to 6.
    const CalendarMonth march = ReservationCalendar(false, 20240315).Month();
    // A cell name is W, the week, then the weekday counted from Saturday. Friday 1 March is
    // therefore W17, Saturday 2 March opens week 2 at W21, and Saturday the 30th opens week 6 at
    // W61.
    const struct
    {
        const char *cell, *text;
    } marchCells[] = {{"W11", ""},   {"W16", ""},   {"W17", "1"}, {"W21", "2"}, {"W27", "8"},
                      {"W61", "30"}, {"W62", "31"}, {"W63", ""},  {"W67", ""}};
    for (const auto &c : marchCells)
        EXPECT_EQ(cellText(march, c.cell), QString::fromLatin1(c.text)) << c.cell;

    // Hijri months: the first day's weekday is its Gregorian twin's, the
    // length the month's own (29 or 30).
    int seen29 = 0, seen30 = 0;
    for (int month = 1; month <= 12; ++month) {
        const int first = Vel::MakeIntDate(1446, month, 1);
        const CalendarMonth m = ReservationCalendar(true, first).Month();
        const int days = Vel::DaysInIntMonth(first);
        ASSERT_TRUE(days == 29 || days == 30) << month;
        (days == 29 ? seen29 : seen30)++;
        // WeekDayPosition counts from 1 and cells from 0, hence the minus one. The weekday is
        // taken from the Gregorian equivalent of the Hijri day.
        const int firstCell = Vel::WeekDayPosition(Vel::SwapCalendar(first)) - 1;
        EXPECT_EQ(m.cells[size_t(firstCell)], 1) << month;
        // A month of 29 days that starts in cell 3 ends in cell 3 + 29 - 1 = 31, and cell 32 must
        // be empty.
        EXPECT_EQ(m.cells[size_t(firstCell + days - 1)], days) << month;
        // Keeps the index inside the array should a month end in the last cell.
        if (firstCell + days < CalendarMonth::Cells) {
            EXPECT_EQ(m.cells[size_t(firstCell + days)], 0) << month;
        }
        // The day after the last is the next month's first.
        const int lastGregorian = Vel::SwapCalendar(Vel::MakeIntDate(1446, month, days));
        // The step goes through QDate because adding 1 to a yyyymmdd integer breaks at a month's
        // end: 20240731 + 1 is no day.
        const QDate next = Vel::IntDateToQDate(lastGregorian).addDays(1);
        EXPECT_EQ(Vel::IntDateDay(Vel::SwapCalendar(Vel::QDateToIntDate(next))), 1) << month;
    }
    // Both lengths must have come up in the year, or the loop would have tested only one of them.
    EXPECT_GT(seen29, 0);
    EXPECT_GT(seen30, 0);
}

TEST(ReservationCalendar, ShownCalendarOnlyConvertsTheDisplay)
{
    ReservationCalendar gregorian(false, 20250310);
    gregorian.SetShowsHijri(true);
    EXPECT_TRUE(Vel::IsHijriIntDate(gregorian.ShownDay()));
    // PickDay takes a day number of the calendar on show and converts it back to the kept one. The
    // next Hijri day therefore moves the kept day from 20250310 to 20250311.
    gregorian.PickDay(Vel::IntDateDay(gregorian.ShownDay()) + 1);
    EXPECT_EQ(gregorian.Day(), 20250311); // kept Gregorian
    // The framed cell must be the one that holds the shown day's number, so the month grid and the
    // frame have to follow the same calendar.
    EXPECT_EQ(gregorian.Month().cellOfDay(Vel::IntDateDay(gregorian.ShownDay())), gregorian.FramedCell());

    ReservationCalendar hijri(true, 14460915);
    EXPECT_EQ(hijri.ShownDay(), 14460915);
    hijri.SetShowsHijri(false);
    EXPECT_EQ(hijri.ShownDay(), Vel::SwapCalendar(14460915));
    // The same in the other direction: two Gregorian days on from 15 Ramadan is kept as 17
    // Ramadan.
    hijri.PickDay(Vel::IntDateDay(hijri.ShownDay()) + 2);
    EXPECT_EQ(hijri.Day(), 14460917); // kept Hijri

    ReservationCalendar steps(false, 20250131);
    // Stepping clamps to the target month's length, and the earlier day is not remembered: 31
    // January becomes 28 February 2025, and a year back from there is 28 February 2024, although
    // that month has 29 days.
    steps.StepMonths(1);
    EXPECT_EQ(steps.Day(), 20250228);
    steps.StepYears(-1);
    EXPECT_EQ(steps.Day(), 20240228);
}

// 30 Rajab 1448 with the adjustment 1 is Thursday 7 January 2027.
TEST(ReservationCalendar, HijriDaysWithTheAdjustment)
{
    // The third argument is the adjustment. With day 1 in W15, day 4 falls in W21, day 25 in W51
    // and day 30 in W56, so the two checks support each other.
    ReservationCalendar c(true, 14480730, 1);
    EXPECT_EQ(cellText(c.Month(), "W56"), QStringLiteral("30")) << "Thursday";
    EXPECT_EQ(cellText(c.Month(), "W15"), QStringLiteral("1")) << "1 Rajab on Wednesday";
    c.SetShowsHijri(false);
    EXPECT_EQ(c.ShownDay(), 20270107);
    // Gregorian is on show, so 8 means 8 January, the day after the 7th. As 30 Rajab ends its
    // month, the kept day crosses into the next one.
    c.PickDay(8);
    EXPECT_EQ(c.Day(), 14480801) << "8 January is 1 Sha'ban in the working calendar";
    c.SetShowsHijri(true);
    struct Step
    {
        int months;
        int day;
    };
    // Each step starts where the one before ended, so the order of the rows matters. The last goes
    // from month 7 by 6 to month 13, which is month 1 of 1449.
    const Step steps[] = {{-1, 14480701}, {1, 14480801}, {1, 14480901}, {-2, 14480701}, {6, 14490101}};
    for (const Step &s : steps) {
        c.StepMonths(s.months);
        EXPECT_EQ(c.Day(), s.day) << s.months;
    }
    ReservationCalendar end(true, 14480730, 0);
    end.StepMonths(1);
    EXPECT_EQ(end.Day(), 14480829) << "the day clamped to Sha'ban's 29";
    // The 29 exists in the next year's Sha'ban too, so the year step changes nothing but the year.
    end.StepYears(1);
    EXPECT_EQ(end.Day(), 14490829);
}

TEST(ReservationCalendar, TypedEditsClampAndRestore)
{
    ReservationCalendar c(false, 20250415); // April: 30 days
    // 31 is a day number some months have, so in April it is clamped to the 30th. The 45 further
    // down fits no month and goes to 1 instead.
    ReservationCalendar::EditOutcome out = c.TypeDay(QStringLiteral("31"));
    EXPECT_TRUE(out.accepted);
    EXPECT_EQ(c.Day(), 20250430);
    EXPECT_EQ(out.replaceWith, QStringLiteral("30"));
    EXPECT_TRUE(out.moveFocus);

    out = c.TypeDay(QStringLiteral("45"));
    EXPECT_EQ(out.replaceWith, QStringLiteral("1"));
    EXPECT_EQ(c.Day(), 20250401);

    // A single digit is taken as the day at once but leaves the focus in the box, whereas the two
    // digits of 31 moved it on.
    out = c.TypeDay(QStringLiteral("7"));
    EXPECT_TRUE(out.accepted);
    EXPECT_FALSE(out.moveFocus);
    EXPECT_EQ(c.Day(), 20250407);

    // Puts the day back to a 31st, so that the typed month is one too short for it.
    c.SetDay(20250131);
    out = c.TypeMonth(QStringLiteral("02"));
    EXPECT_TRUE(out.accepted);
    EXPECT_EQ(c.Day(), 20250228); // 31 February is no day
    // A refused month answers the text to put back. It is 2, the current month, without the
    // leading zero that was typed before.
    out = c.TypeMonth(QStringLiteral("13"));
    EXPECT_FALSE(out.accepted);
    EXPECT_EQ(out.replaceWith, QStringLiteral("2"));

    // Three digits may be a year still being typed, so the edit is not accepted, but the null
    // replaceWith leaves the text as it is. A complete year out of range, such as 1446 below, is
    // replaced by the current one.
    out = c.TypeYear(QStringLiteral("202"));
    EXPECT_FALSE(out.accepted);
    EXPECT_TRUE(out.replaceWith.isNull());
    out = c.TypeYear(QStringLiteral("2024"));
    EXPECT_TRUE(out.accepted);
    EXPECT_EQ(c.Day(), 20240228);
    out = c.TypeYear(QStringLiteral("1446"));
    EXPECT_FALSE(out.accepted); // outside 1911 to 2049 while Gregorian shows
    EXPECT_EQ(out.replaceWith, QStringLiteral("2024"));

    // The range of years follows the calendar on show: here 1447 is accepted and 2025 refused, the
    // reverse of the Gregorian object above.
    ReservationCalendar h(true, 14460105);
    EXPECT_TRUE(h.TypeYear(QStringLiteral("1447")).accepted);
    EXPECT_EQ(h.Day(), 14470105);
    EXPECT_FALSE(h.TypeYear(QStringLiteral("2025")).accepted);
    EXPECT_TRUE(ReservationCalendar::AcceptsKey(QStringLiteral("12")));
    EXPECT_FALSE(ReservationCalendar::AcceptsKey(QStringLiteral("1a")));
}

TEST(ReservationSearch, WhereTextAndTitleTable)
{
    // Each group of cases starts from a fresh input so that no earlier field leaks in. Within a
    // group, i is changed further on purpose; push_back stores a copy, so cases already added keep
    // their values.
    const auto in = [] { return ReservationSearchInput(); };
    struct Case
    {
        const char *name;
        ReservationSearchInput input;
        bool arabic;
        QString where;
        const char *title;
    };
    // The bookings of real days in either calendar, each read with its own
    // adjustment (the picked dates read with the day's, here 1).
    const auto realDays = [](int from, int to) {
        // A bound of 0 stays 0 and leaves that side of the range open. The 1 passed to RealDay
        // must equal the adjust set on the input below.
        return u'('
               + days::DaysSql({QStringLiteral("Reservations.Trans_date"), QStringLiteral("Reservations.iAdjust")},
                               {from ? days::RealDay(from, 1) : 0, to ? days::RealDay(to, 1) : 0})
               + u')';
    };
    std::vector<Case> cases;
    ReservationSearchInput i = in();
    i.recordNo = true;
    i.recordFrom = QStringLiteral("3");
    // A text that does not read as a number counts as 0, in the condition and in the title alike.
    i.recordTo = QStringLiteral("x9");
    cases.push_back(
        {"record numbers", i, false, "( ([Reservations].[Booking_Id] between 3 and 0 ))", " Record no:3 _ To:0"});
    cases.push_back({"record numbers in Arabic", i, true, "( ([Reservations].[Booking_Id] between 3 and 0 ))",
                     " سجل رقم :3 _ الى:0"});
    i = in();
    i.date = true;
    i.adjust = 1;
    i.dateFrom = 20250301;
    i.dateTo = 20250331;
    i.dateFromText = QStringLiteral("01/03/2025");
    i.dateToText = QStringLiteral("31/03/2025");
    cases.push_back({"both dates", i, false, realDays(20250301, 20250331), "Date From 01/03/2025 TO 31/03/2025"});
    // 0 means that no date is picked. The text of that side stays filled, so this also checks that
    // the title goes by the day and not by the text.
    i.dateTo = 0;
    cases.push_back({"date from", i, false, realDays(20250301, 0), "Date From 01/03/2025"});
    i.dateFrom = 0;
    i.dateTo = 20250331;
    cases.push_back({"date to", i, false, realDays(0, 20250331), "Date   TO 31/03/2025"});
    // The condition follows the integer day, while the title repeats the given text, which is why
    // it still shows the Gregorian date.
    i.dateTo = 14460915;
    cases.push_back({"a Hijri date to", i, false, realDays(0, 14460915), "Date   TO 31/03/2025"});
    i.dateTo = 20250331;
    // Both conditions remain in the where text, joined by And; only the title drops the record
    // numbers.
    i.recordNo = true;
    i.recordFrom = QStringLiteral("1");
    i.recordTo = QStringLiteral("2");
    cases.push_back({"a date title replaces the record title", i, false,
                     QStringLiteral("( ([Reservations].[Booking_Id] between 1 and 2 )) And ") + realDays(0, 20250331),
                     "Date   TO 31/03/2025"});
    i = in();
    // The colon, like the dot in 11.15 below, only parts hours from minutes, giving 930 and 1115.
    // With the box unchecked, a single from time means exactly that time.
    i.timeFrom = QStringLiteral("9:30");
    cases.push_back({"time from, box unchecked", i, false, "(Reservations.Trans_time = 930)", ""});
    // Two times without the range box give no condition at all. With it they give a Between, and a
    // to time alone gives an upper limit.
    i.timeTo = QStringLiteral("11.15");
    cases.push_back({"both times, box unchecked", i, false, "", ""});
    i.timeRange = true;
    cases.push_back({"both times, box checked", i, false, "(Reservations.Trans_time Between 930 And 1115)", ""});
    i.timeFrom.clear();
    cases.push_back({"time to", i, false, "(Reservations.Trans_time <= 1115)", ""});
    i = in();
    i.clinicId = 4;
    i.doctorId = 7;
    cases.push_back(
        {"clinic and doctor", i, false, "(Reservations.Clinic_id = 4) And (Reservations.Doctor_id = 7)", ""});
    i = in();
    // The picked patient outranks the typed name, so Ahmad must not appear in the condition.
    i.pickedPatient = 1001;
    i.typedName = QStringLiteral("Ahmad");
    cases.push_back({"picked patient", i, false, "(Reservations.Cust_id = 1001)", ""});
    i = in();
    i.typedName = QStringLiteral("O'Brien 50%");
    cases.push_back({"typed name", i, false, "(Customers.Cust_name_e Like '%O''Brien 50[%]%')", ""});
    cases.push_back({"typed name in Arabic", i, true, "(Customers.Cust_name Like '%O''Brien 50[%]%')", ""});
    // A typed 0 counts as no name, so it gives the same empty result as an untouched input.
    i.typedName = QStringLiteral("0");
    cases.push_back({"zero", i, false, "", ""});
    cases.push_back({"nothing", in(), false, "", ""});

    for (const Case &c : cases) {
        const ReservationSearchText t = ReservationSearch::Build(c.input, c.arabic);
        EXPECT_EQ(t.where, c.where) << c.name;
        EXPECT_EQ(t.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(t.empty(), c.where.isEmpty()) << c.name;
    }
    EXPECT_EQ(ReservationSearch::EmptyMessage(false), QStringLiteral("Please Select less data periods"));
    EXPECT_EQ(ReservationSearch::PrintSql(QStringLiteral("A = 1")).count(QStringLiteral(" where A = 1")), 1);
    // With nothing to search for, neither the @1 mark nor the word where may remain in the print
    // statement, as either would spoil it.
    EXPECT_FALSE(ReservationSearch::PrintSql(QString()).contains(QStringLiteral("@1")));
    EXPECT_FALSE(ReservationSearch::PrintSql(QString()).contains(QStringLiteral("where"), Qt::CaseInsensitive));
}

TEST(ReservationsDay, TheDaysQueryNarrowsToOneDoctorOnlyForADoctorChosen)
{
    struct Case
    {
        int day, adjust, doctor;
        const char *doctorPart;
    };
    // Doctor 0 and doctor -1 both mean that no doctor is chosen, so neither adds a condition.
    const Case cases[] = {
        {20250301, 0, 0, ""},
        {20250301, 0, -1, ""},
        {20250301, 0, 7, " and (Doctor_ID=7)"},
        {14460915, 1, 12, " and (Doctor_ID=12)"},
    };
    for (const Case &c : cases) {
        // The day's condition is taken from ReservationsOfDay itself, so this table tests only the
        // doctor part and the order around it.
        const QString sql = ReservationsDaySql(c.day, c.adjust, c.doctor);
        EXPECT_EQ(sql, QStringLiteral("Select * From Reservations Where ") + ReservationsOfDay(c.day, c.adjust)
                           + QString::fromUtf8(c.doctorPart) + QStringLiteral(" Order By Trans_time"))
            << c.day << ' ' << c.doctor;
    }
}

TEST(ReservationChecks, OrderedChecksTable)
{
    // A fixed present moment keeps past and future the same whenever the test runs. The base row
    // is at 11:00 that day, half an hour ahead, so it passes unless a case changes it or a lookup
    // refuses it.
    const QDateTime now(QDate(2025, 3, 10), QTime(10, 30));
    ReservationRow base;
    base.doctorId = 4;
    base.custId = 1001;
    base.statusId = 1;
    base.transDate = 20250310;
    base.transTime = 1100;
    struct Case
    {
        const char *name;
        ReservationRow row;
        // The row as it was last saved, or empty for a new reservation.
        std::optional<ReservationRow> stored;
        // What the three lookups answer: whether the doctor and the patient exist, and whether the
        // slot is taken.
        bool doctor, patient, slot;
        ReservationRefusal expected;
    };
    std::vector<Case> cases;
    // Changes a copy of base, so each case differs from the valid row only in the fields it sets.
    const auto with = [&](auto change) {
        ReservationRow r = base;
        change(r);
        return r;
    };
    // The first failing check decides the answer. The day, the doctor, the patient and the slot
    // are wrong here as well, and still the status is reported.
    cases.push_back({"status 0 first",
                     with([](ReservationRow &r) {
                         r.statusId = 0;
                         r.transDate = 1;
                     }),
                     {},
                     false,
                     false,
                     true,
                     ReservationRefusal::Status});
    // The time is wrong too, so this shows that the day is checked before it.
    cases.push_back({"date 0 and time -5",
                     with([](ReservationRow &r) {
                         r.transDate = 0;
                         r.transTime = -5;
                     }),
                     {},
                     false,
                     false,
                     true,
                     ReservationRefusal::NoDay});
    // Sha'ban has 29 days in 1448, so its 30th is refused as no day of the calendar, just as 30
    // February is below.
    cases.push_back({"30 Sha'ban 1448",
                     with([](ReservationRow &r) { r.transDate = 14480830; }),
                     {},
                     false,
                     false,
                     true,
                     ReservationRefusal::NoDay});
    cases.push_back({"30 February",
                     with([](ReservationRow &r) { r.transDate = 20250230; }),
                     {},
                     false,
                     false,
                     true,
                     ReservationRefusal::NoDay});
    cases.push_back({"time -5",
                     with([](ReservationRow &r) { r.transTime = -5; }),
                     {},
                     false,
                     false,
                     true,
                     ReservationRefusal::Time});
    // Read as hhmm this is 12:60, and minutes end at 59, so being between 0 and 2400 is not
    // enough.
    cases.push_back({"time 1260",
                     with([](ReservationRow &r) { r.transTime = 1260; }),
                     {},
                     false,
                     false,
                     true,
                     ReservationRefusal::Time});
    // This case and the next two clear one obstacle at a time: with the doctor known the patient
    // is reported, and with both known the taken slot.
    cases.push_back({"unknown doctor", base, {}, false, false, true, ReservationRefusal::Physician});
    cases.push_back({"unknown patient", base, {}, true, false, true, ReservationRefusal::Patient});
    cases.push_back({"slot taken", base, {}, true, true, true, ReservationRefusal::SlotTaken});
    // The stored row is the same as the one being saved, so the taken slot is its own and does not
    // stop the save.
    cases.push_back({"own slot kept", base, base, true, true, true, ReservationRefusal::None});
    cases.push_back({"later today", base, {}, true, true, false, ReservationRefusal::None});
    // 10:29 is one minute before now. On the current day a passed time is reported as the time; an
    // earlier day, as in the next case, is reported as the date.
    cases.push_back({"earlier today",
                     with([](ReservationRow &r) { r.transTime = 1029; }),
                     {},
                     true,
                     true,
                     false,
                     ReservationRefusal::Time});
    cases.push_back({"yesterday",
                     with([](ReservationRow &r) { r.transDate = 20250309; }),
                     {},
                     true,
                     true,
                     false,
                     ReservationRefusal::Date});
    // The Hijri day has to be converted before it is compared. As a bare integer it begins with
    // 1446 and would always look earlier than 20250310.
    cases.push_back({"future Hijri day",
                     with([](ReservationRow &r) { r.transDate = Vel::SwapCalendar(20250312); }),
                     {},
                     true,
                     true,
                     false,
                     ReservationRefusal::None});
    cases.push_back({"past Hijri day",
                     with([](ReservationRow &r) { r.transDate = Vel::SwapCalendar(20250308); }),
                     {},
                     true,
                     true,
                     false,
                     ReservationRefusal::Date});
    // Hijri days written under adjustment 1 name the day before their tabular day.
    cases.push_back({"Hijri today under adjustment 1",
                     with([](ReservationRow &r) {
                         // 11 March less the one day of adjustment is 10 March, which is today,
                         // and 11:00 is still to come.
                         r.transDate = Vel::SwapCalendar(20250311);
                         r.iAdjust = 1;
                     }),
                     {},
                     true,
                     true,
                     false,
                     ReservationRefusal::None});
    cases.push_back({"Hijri yesterday under adjustment 1",
                     with([](ReservationRow &r) {
                         // The same sum one day earlier gives 9 March, so a day that would be
                         // today without the adjustment is past with it.
                         r.transDate = Vel::SwapCalendar(20250310);
                         r.iAdjust = 1;
                     }),
                     {},
                     true,
                     true,
                     false,
                     ReservationRefusal::Date});
    cases.push_back({"an adjustment beyond the settings' range",
                     with([](ReservationRow &r) {
                         // The day lies in the future, so it is the adjustment alone that gets
                         // this row refused.
                         r.transDate = Vel::SwapCalendar(20250312);
                         r.iAdjust = 3;
                     }),
                     {},
                     true,
                     true,
                     false,
                     ReservationRefusal::NoDay});
    // Serves as the stored side of the next case. The row saved there has the same passed time, so
    // the status is the only difference between them.
    const ReservationRow passed = with([](ReservationRow &r) { r.transTime = 900; });
    // The status is the invoice's and the expiry's to change, never a save's.
    cases.push_back({"status only of a passed time", with([](ReservationRow &r) {
                         r.transTime = 900;
                         r.statusId = 2;
                     }),
                     passed, true, true, true, ReservationRefusal::Status});
    cases.push_back({"a new reservation already invoiced",
                     with([](ReservationRow &r) { r.statusId = 2; }),
                     {},
                     true,
                     true,
                     false,
                     ReservationRefusal::Status});
    for (const Case &c : cases) {
        // The lookups ignore their arguments and answer from the case, so the order of the checks
        // is tested without a database.
        const ReservationLookups lookups{[&](int) { return c.doctor; }, [&](qint64) { return c.patient; },
                                         [&](int, long long, int) { return c.slot; }};
        EXPECT_EQ(ReservationChecks::Check(c.row, c.stored, lookups, now), c.expected) << c.name;
    }
    EXPECT_EQ(ReservationChecks::Message(ReservationRefusal::Time, false), QStringLiteral("Incorrect Time"));
    EXPECT_EQ(ReservationChecks::Message(ReservationRefusal::Date, true), QStringLiteral("التاريخ غير صحيح"));
    EXPECT_EQ(ReservationChecks::Message(ReservationRefusal::NoDay, false),
              QStringLiteral("The date is no day of its calendar"));

    // The stored row differs from the new one in its clinic, so the trip through JSON would show
    // the two being mixed up.
    ReservationSaveRequest request{base, with([](ReservationRow &r) { r.clinicId = 3; })};
    const std::optional<ReservationSaveRequest> back = ReservationSaveRequestFromJson(ToJson(request));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->row.sameKey(base));
    ASSERT_TRUE(back->stored);
    EXPECT_EQ(back->stored->clinicId, 3);
    // A request with an empty row is refused as a whole, and an unreadable answer becomes Failure,
    // so it can't be mistaken for a completed save.
    EXPECT_FALSE(ReservationSaveRequestFromJson(QStringLiteral("{\"row\":{}}")));
    EXPECT_EQ(ReservationAnswerFromJson(QStringLiteral("nonsense")).refusal, ReservationRefusal::Failure);
}

TEST(ReservationSms, TokensEscapesAndMessages)
{
    // Plain ASCII stays as it is. The é is escaped as well as the Arabic letter, so the line is
    // drawn at ASCII and not at Latin-1; the four hex digits are in lower case.
    EXPECT_EQ(ReservationSms::ToUnicodeEscapes(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(ReservationSms::ToUnicodeEscapes(QStringLiteral("aا")), QStringLiteral("a\\u0627"));
    EXPECT_EQ(ReservationSms::ToUnicodeEscapes(QStringLiteral("é")), QStringLiteral("\\u00e9"));
    // One separator at the start is skipped and the next one ends the number. So "-123" gives 123,
    // while in "--5" the second dash ends it before any digit.
    const struct
    {
        const char *phone, *mobile;
    } phones[] = {{"0551234, 0559876", "0551234"},
                  {"-123", "123"},
                  {"   ", ""},
                  {" 0551;0552", "0551"},
                  {"_77_88", "77"},
                  {"", ""},
                  {"--5", ""}};
    for (const auto &p : phones)
        EXPECT_EQ(ReservationSms::MobileToken(QString::fromLatin1(p.phone)), QString::fromLatin1(p.mobile)) << p.phone;

    // The doctor and clinic parts appear below without being switched on here, and the clinic part
    // stays until sendClinic is cleared.
    SmsSettings s;
    s.allow = true;
    s.sendPatient = true;
    SmsReservation r;
    r.phone = QStringLiteral("0551234");
    r.patientA = QStringLiteral("أحمد");
    r.patientE = QStringLiteral("Ahmad");
    r.doctorA = QStringLiteral("سالم");
    r.doctorE = QStringLiteral("Salem");
    r.dutyClinic = 41;
    r.dutyClinicName = QStringLiteral("Dental");
    r.day = 20250312;
    r.timeText = QStringLiteral("9:30");
    EXPECT_EQ(ReservationSms::Message(s, r),
              QStringLiteral("-Patient Ahmad-Doctor Salem-Clinic Dental-Reservation 12-03-2025 9:30"));
    // Language 2 uses the names ending in A and the Arabic labels. The clinic has just one name
    // field, so the test has to change it by hand.
    s.lang = 2;
    r.dutyClinicName = QStringLiteral("الأسنان");
    EXPECT_EQ(ReservationSms::Message(s, r),
              QStringLiteral("-المريض أحمد-الطبيب _سالم-العياده الأسنان-الحجز 12-03-2025 9:30"));
    // No duty at the reservation's time: the clinic part names clinic 0.
    r.dutyClinic = 0;
    EXPECT_EQ(ReservationSms::Message(s, r),
              QStringLiteral("-المريض أحمد-الطبيب _سالم-العياده 0-الحجز 12-03-2025 9:30"));
    // The header stands before the first dash and the footer after a last one. Without a header
    // the message starts with the dash itself, as the other cases show.
    s.sendClinic = false;
    s.sendHeader = true;
    s.header = QStringLiteral("Clinic&Co");
    s.sendFooter = true;
    s.footer = QStringLiteral("Bye");
    EXPECT_EQ(ReservationSms::Message(s, r),
              QStringLiteral("Clinic&Co-المريض أحمد-الطبيب _سالم-الحجز 12-03-2025 9:30-Bye"));
    // Back in English, uniFormat is on, yet the text Message returns is still readable and not
    // escaped.
    s.lang = 1;
    s.uniFormat = true;
    s.sendClinic = true;
    s.sendHeader = s.sendFooter = s.sendPatient = false;
    r.dutyClinic = 41;
    r.dutyClinicName = QStringLiteral("Dental");
    EXPECT_EQ(ReservationSms::Message(s, r), QStringLiteral("-Doctor Salem-Clinic Dental-Reservation 12-03-2025 9:30"));

    s.domain = QStringLiteral("127.0.0.1:9");
    s.userName = QStringLiteral("u");
    // The plus, ampersand and hash each have a meaning of their own in an address. Unless they are
    // encoded, the value read back from the query would be changed or cut short.
    s.password = QStringLiteral("p+w&d#1");
    const std::optional<ReservationSms::Notice> n = ReservationSms::Compose(s, r);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->address.path(), QStringLiteral("/api/send.aspx"));
    const QUrlQuery q(n->address);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), s.password);
    // The password stands encoded in the address, so the log line is searched for the encoded
    // form, and then for the stars in its place.
    EXPECT_FALSE(n->logLine.contains(QStringLiteral("p%2Bw")));
    EXPECT_TRUE(n->logLine.contains(QStringLiteral("password=*****&")));
    s.allow = false;
    EXPECT_FALSE(ReservationSms::Compose(s, r));
    s.allow = true;
    // Sending is allowed again, so the phone alone is the reason now: two blanks hold no number,
    // and Compose gives no notice.
    r.phone = QStringLiteral("  ");
    EXPECT_FALSE(ReservationSms::Compose(s, r));
}

} // namespace
