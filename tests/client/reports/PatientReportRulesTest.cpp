// The window-free parts of the patient and periodic-procedure reports as
// tables: the age text (whole months of 30.4375 days, no date, a Hijri
// date), the first phone per separator, the status texts of the session
// lists, the statement of report 411, the filter of report 423b with its
// time edits, the bill number and the SQL texts of report 456 in both
// layouts, and the SQL text of report 457.
#include "client/reports/PatientReportTexts.h"
#include "client/reports/Rep_411Rules.h"
#include "client/reports/Rep_418Rules.h"
#include "client/reports/Rep_423bRules.h"
#include "client/reports/Rep_456Rules.h"
#include "client/reports/Rep_457Rules.h"
#include "common/ClientDates.h"
#include "domain/dates/DaySql.h"
#include "toolkit/core/VelDates.h"

#include "tests/client/reports/ReportDates.h"

#include "domain/dates/RealDays.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace PatientReportTexts;

// A fixed day is handed to the functions under test, so the expected texts do not change with the
// clock.
const QDate Today(2026, 6, 15);

// Amounts are read from decimal text, so a value such as 100.10 never passes through a double.
Currency money(const char *text)
{
    return Currency::parse(QString::fromLatin1(text)).value();
}

// The birth date `months` whole months of 30.4375 days before Today.
int bornMonthsAgo(int months)
{
    // Rounding up is needed to complete the last month: 2 * 30.4375 = 60.875 gives 61 days,
    // whereas 60 days would still count as one month.
    return Vel::QDateToIntDate(Today.addDays(-qint64(std::ceil(months * 30.4375))));
}

// The wording changes with the count: one and two months have their own words, 3 to 10 take one
// plural, 11 and 12 another form, and 14 is told in years with a decimal comma, 14 / 12 = 1,2. The
// years come from the whole months, not from the days: 20 days are 0 months and so 0,0, although
// 20 / 365.25 would round to 0,1.
TEST(PatientReportTexts, AgeInWholeMonthsOfABirthDateOfEitherCalendar)
{
    struct Case
    {
        const char *name;
        // A date as the number yyyymmdd in either calendar; 0 stands for no date. Both 0 and an
        // impossible day such as month 13, day 99 must give an empty text.
        int birth;
        const char *age;
    };
    const Case cases[] = {
        {"1 month", bornMonthsAgo(1), "شهر واحد"},
        {"2 months", bornMonthsAgo(2), "شهران"},
        {"3 months", bornMonthsAgo(3), "3 شهور"},
        {"10 months", bornMonthsAgo(10), "10 شهور"},
        {"11 months", bornMonthsAgo(11), "11 شهراً"},
        {"12 months", bornMonthsAgo(12), "12 شهراً"},
        {"14 months", bornMonthsAgo(14), "1,2 عام"},
        {"30 years", bornMonthsAgo(360), "30,0 عام"},
        {"under a month", Vel::QDateToIntDate(Today.addDays(-20)), "0,0 عام"},
        {"a day short of 2 months", Vel::QDateToIntDate(Today.addDays(-60)), "شهر واحد"},
        {"no birth date", 0, ""},
        {"no real day", 20241399, ""},
        {"a Hijri date of 14 months ago", SwapIntDateCalendar(bornMonthsAgo(14)), "1,2 عام"},
        {"a Hijri date of 2 months ago", SwapIntDateCalendar(bornMonthsAgo(2)), "شهران"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgeName(c.birth, Today), QString::fromUtf8(c.age)) << c.birth;
    }
    // The Hijri cases really are Hijri dates.
    EXPECT_TRUE(Vel::IsHijriIntDate(SwapIntDateCalendar(bornMonthsAgo(14))));
}

TEST(PatientReportTexts, FirstPhoneEndsAtEachSeparator)
{
    for (const char *separator : {" ", ",", "-", "/", ":", ";", "\\"}) {
        SCOPED_TRACE(separator);
        const QString sep = QString::fromLatin1(separator);
        // The text up to the first separator is the number; whatever follows is dropped.
        EXPECT_EQ(OnePhone(QStringLiteral("0551234") + sep + QStringLiteral("0559876")), QStringLiteral("0551234"));
        // A leading separator is skipped, as cutting at it would return an empty number although
        // one follows.
        EXPECT_EQ(OnePhone(sep + QStringLiteral("0551234")), QStringLiteral("0551234"));
    }
    EXPECT_EQ(OnePhone(QStringLiteral("0551234")), QStringLiteral("0551234"));
    EXPECT_EQ(OnePhone(QString()), QString());
}

TEST(PatientReportTexts, StatusTextsOfSessionsAndLines)
{
    // Today, yesterday and tomorrow surround the limit: a session dated today still counts as
    // active.
    const int today = Vel::QDateToIntDate(Today);
    const int yesterday = Vel::QDateToIntDate(Today.addDays(-1));
    const int tomorrow = Vel::QDateToIntDate(Today.addDays(1));
    // A Hijri session read with its invoice's adjustment: the same stored
    // date names today under 0 and yesterday under 1.
    const long long day = Today.toJulianDay();
    // Traced through the first rows: this date read with adjustment 1 names yesterday, hence
    // Expired; with -1 it names tomorrow, hence Active. The two rows built with DateOf under 1 and
    // 2 are read back with the same adjustment and so return to the day they were made from.
    const int hijriToday = days::DateOf(day, true, 0);
    struct Case
    {
        int status;
        int date;
        // The doctor's list leaves an open session (status 0) without text whatever its date,
        // while deleted and completed ones read the same in both lists.
        SessionList list;
        const char *english;
        const char *arabic;
        // Placed last with a default so that rows which need no adjustment can leave it out.
        int adjust = 0;
    };
    // Status 1 and 2 decide alone: a session deleted for tomorrow is Deleted and one completed
    // yesterday is Completed. Only status 0 looks at the date, and there a missing date (0) counts
    // as expired. An unknown status such as 3 gives an empty text.
    const Case cases[] = {
        {0, hijriToday, SessionList::Patient, "Active", "سارية"},
        {0, hijriToday, SessionList::Patient, "Expired", "منتهية", 1},
        {0, hijriToday, SessionList::Patient, "Active", "سارية", -1},
        {0, days::DateOf(day - 1, true, 1), SessionList::Patient, "Expired", "منتهية", 1},
        {0, days::DateOf(day, true, 2), SessionList::Patient, "Active", "سارية", 2},
        {1, tomorrow, SessionList::Patient, "Deleted", "ملغاه"},
        {2, yesterday, SessionList::Patient, "Completed", "تمت"},
        {0, today, SessionList::Patient, "Active", "سارية"},
        {0, tomorrow, SessionList::Patient, "Active", "سارية"},
        {0, yesterday, SessionList::Patient, "Expired", "منتهية"},
        {0, 0, SessionList::Patient, "Expired", "منتهية"},
        {0, SwapIntDateCalendar(tomorrow), SessionList::Patient, "Active", "سارية"},
        {0, SwapIntDateCalendar(yesterday), SessionList::Patient, "Expired", "منتهية"},
        {3, today, SessionList::Patient, "", ""},
        {0, tomorrow, SessionList::Doctor, "", ""},
        {0, yesterday, SessionList::Doctor, "", ""},
        {1, today, SessionList::Doctor, "Deleted", "ملغاه"},
        {2, today, SessionList::Doctor, "Completed", "تمت"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.date << " " << int(c.list));
        EXPECT_EQ(StatusName(c.status, c.date, c.adjust, Today, c.list, false), QString::fromUtf8(c.english));
        EXPECT_EQ(StatusName(c.status, c.date, c.adjust, Today, c.list, true), QString::fromUtf8(c.arabic));
    }
    // This variant gets just a completed flag and no date, so it can answer Completed or Active
    // but never Expired.
    EXPECT_EQ(StatusIsCompName(true, false), QStringLiteral("Completed"));
    EXPECT_EQ(StatusIsCompName(true, true), QStringLiteral("تمت"));
    EXPECT_EQ(StatusIsCompName(false, false), QStringLiteral("Active"));
    EXPECT_EQ(StatusIsCompName(false, true), QStringLiteral("سارية"));
}

// The statement merges by the real day each date names, read with its own
// row's adjustment: a Hijri bill (a smaller stored number than any
// Gregorian date) after a Gregorian voucher of an earlier day, two dates of
// one day in both calendars as one day (the bill first).
TEST(PatientStatement, BillsAndVouchersInRealDayOrderWithTheRunningBalance)
{
    // The real day is worked out here, while the adjustment is at hand; the documents have to
    // reach Statement with it filled in, since the order rests on it and not on the stored date.
    const auto document = [](int date, int adjust, int number, const char *debits, const char *credits) {
        Rep411::Document d;
        d.date = date;
        d.day = days::RealDay(date, adjust);
        d.number = number;
        d.debits = money(debits);
        d.credits = money(credits);
        return d;
    };
    // A bill raises the balance by its net cost and carries no credit.
    const auto bill = [&](int date, int number, const char *net, int adjust = 0) {
        return document(date, adjust, number, net, "0");
    };
    // A voucher usually credits money received; a refund is a debit and raises the balance again.
    const auto voucher = [&](int date, int number, const char *debits, const char *credits, int adjust = 0) {
        return document(date, adjust, number, debits, credits);
    };
    // 10 December 2026 is 1 Rajab 1448 under adjustment 0, 2 Rajab under 1.
    ASSERT_EQ(days::RealDay(14480701, 0), days::RealDay(20261210, 0));
    struct Case
    {
        const char *name;
        std::vector<Rep411::Document> bills, vouchers;
        // Bills and vouchers are numbered apart within a case, so the number alone shows which
        // document landed in which row.
        std::vector<int> numbers; // in the statement's order
        std::vector<const char *> balances;
    };
    // Each balance is the one before plus debits minus credits. Interleaved: 100.10, - 60 = 40.10,
    // + 50.20 = 90.30, + 10.05 = 100.35, - 0.35 = 100. In the switch to Hijri, voucher 8 (2 Rajab
    // under 1) is 10 December and bill 2 (3 Rajab under 0) is 12 December, so they fall between
    // the vouchers of 8 and 15 December: 0, - 200 = -200, + 500 = 300, - 300 = 0.
    const Case cases[] = {
        {"nothing", {}, {}, {}, {}},
        {"a day's bill before its voucher",
         {bill(20240305, 1, "146")},
         {voucher(20240305, 7, "0", "146")},
         {1, 7},
         {"146", "0"}},
        {"interleaved by date, a refund and an exact decimal balance",
         {bill(20240301, 1, "100.10"), bill(20240310, 2, "50.20")},
         {voucher(20240305, 7, "0", "60"), voucher(20240312, 8, "10.05", "0"), voucher(20240312, 9, "0", "0.35")},
         {1, 7, 2, 8, 9},
         {"100.1", "40.1", "90.3", "100.35", "100"}},
        {"vouchers only", {}, {voucher(20240301, 3, "0", "20")}, {3}, {"-20"}},
        {"across a switch to Hijri and back",
         {bill(20261205, 1, "400"), bill(14480703, 2, "500"), bill(20261220, 3, "320")},
         {voucher(20261208, 7, "0", "400"), voucher(14480702, 8, "0", "200", 1), voucher(20261215, 9, "0", "300")},
         {1, 7, 8, 2, 9, 3},
         {"400", "0", "-200", "300", "0", "320"}},
        {"one day in both calendars, the bill first",
         {bill(14480701, 1, "90")},
         {voucher(20261210, 7, "0", "90"), voucher(14480702, 8, "10", "0", 1)},
         {1, 7, 8},
         {"90", "0", "10"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rep411::StatementRow> rows = Rep411::Statement(c.bills, c.vouchers);
        // Fatal, because the loop indexes the expected lists by the position of the returned rows.
        ASSERT_EQ(rows.size(), c.numbers.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].document.number, c.numbers[i]) << i;
            // Compared as money and not as text, so 100.1 and 100.10 are the same balance.
            EXPECT_EQ(rows[i].balance, money(c.balances[i])) << i;
        }
    }
}

TEST(Reservations, FilterOfTheFilledInputs)
{
    struct Case
    {
        const char *name;
        Rep423b::Inputs in;
        QString filter;
    };
    // The bookings of real days, in either calendar, each row read with its
    // own adjustment: the first date alone is its one day, the last alone
    // every day up to it.
    const auto realDays = [](int first, int last) {
        // A missing bound stays 0 and is not converted, since 0 names no day; DaysSql then
        // receives it as the open side of the range.
        const auto real = [](int date) { return date ? days::RealDay(date, 0) : 0; };
        // The expected text is built with the same SQL helper, so these cases check which days and
        // columns the filter passes on, not the wording of the day condition.
        return QStringLiteral("(")
               + days::DaysSql({QStringLiteral("Reservations.Trans_date"), QStringLiteral("Reservations.iAdjust")},
                               {real(first), real(last)})
               + QStringLiteral(")");
    };
    Rep423b::Inputs both;
    both.firstDate = 20240301;
    both.lastDate = 20240331;
    Rep423b::Inputs first;
    first.firstDate = 20240305;
    Rep423b::Inputs last;
    last.lastDate = 20240310;
    Rep423b::Inputs times;
    times.firstTime = 900;
    times.lastTime = 1230;
    // Zero has to count as a filled input here. A filter that tested the time for being non-zero
    // would drop this condition and list every booking.
    Rep423b::Inputs fromTime;
    fromTime.firstTime = 0; // midnight is a time
    Rep423b::Inputs toTime;
    toTime.lastTime = 1700;
    Rep423b::Inputs doctor;
    doctor.doctorCode = QStringLiteral("43");
    Rep423b::Inputs patient;
    patient.patient = Currency(5001);
    // Only the first time is added to the two dates, so the time part must be the equality = 900
    // and not a range.
    Rep423b::Inputs all = both;
    all.firstTime = 900;
    all.doctorCode = QStringLiteral("43");
    all.patient = Currency(5001);
    // Times follow the same pattern as dates: both give Between, the first alone an equality, the
    // last alone an upper limit. Filled parts are joined by And in the order dates, time, doctor,
    // patient, and no input at all gives an empty text rather than empty brackets.
    const Case cases[] = {
        {"both dates", both, realDays(20240301, 20240331)},
        {"first date", first, realDays(20240305, 20240305)},
        {"last date", last, realDays(0, 20240310)},
        {"both times", times, "(Reservations.Trans_time Between 900 And 1230)"},
        {"first time", fromTime, "(Reservations.Trans_time = 0)"},
        {"last time", toTime, "(Reservations.Trans_time <= 1700)"},
        {"doctor", doctor, "(Reservations.Doctor_id = 43)"},
        {"patient", patient, "(Reservations.Cust_id = 5001)"},
        {"all", all,
         realDays(20240301, 20240331)
             + QStringLiteral(" And (Reservations.Trans_time = 900) And (Reservations.Doctor_id = 43) And "
                              "(Reservations.Cust_id = 5001)")},
        {"nothing", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rep423b::Filter(c.in), c.filter);
    }
    // The filter must stand unchanged between Where and Order By.
    const QString sql = Rep423b::Sql(QStringLiteral("(Reservations.Doctor_id = 43)"));
    // Ordered by the real day each booking names, then its time.
    EXPECT_TRUE(sql.contains(
        QStringLiteral(" Where (Reservations.Doctor_id = 43) Order By ")
        + days::RealDaySql({QStringLiteral("Reservations.Trans_date"), QStringLiteral("Reservations.iAdjust")})
        + QStringLiteral(", Reservations.Trans_time")));
}

TEST(Reservations, TimeEditsTakeDigitsAndOneColon)
{
    // What the edit already holds matters as well as the key: a colon is taken after 9 but dropped
    // after 9: because one is there already.
    struct Key
    {
        const char *text;
        char16_t key;
        char16_t put; // 0: dropped
    };
    // A full stop is turned into a colon and obeys the same limit of one. Letters, blanks, the
    // minus sign, the backspace character and Arabic-Indic digits yield no character.
    const Key keys[] = {{"", u'9', u'9'}, {"9", u':', u':'},   {"9", u'.', u':'}, {"9:", u':', 0},
                        {"9:", u'.', 0},  {"9:3", u'0', u'0'}, {"9", u'a', 0},    {"9", u' ', 0},
                        {"9", u'-', 0},   {"9", u'\b', 0},     {"", u'٣', 0}};
    for (const Key &k : keys) {
        SCOPED_TRACE(testing::Message() << k.text << " + " << int(k.key));
        const std::optional<QChar> put = Rep423b::TimeKey(QString::fromUtf8(k.text), QChar(k.key));
        // Dropping a key means an empty optional, which must be kept apart from a returned
        // character.
        if (k.put == 0)
            EXPECT_FALSE(put.has_value());
        else
            EXPECT_EQ(put, QChar(k.put));
    }
    // Three outcomes are possible: no value for a blank edit, -1 for text that is no time,
    // otherwise hours * 100 + minutes. Midnight is 0, so callers must not take 0 for blank or
    // invalid.
    struct Typed
    {
        const char *text;
        std::optional<int> time;
    };
    // 9:05 becomes 9 * 100 + 5 = 905. Digits are required on both sides of a single separator,
    // hours end at 23 and minutes at 59, so 24:00 and 9:60 are refused. The full stop is accepted
    // here too, so the text need not have gone through TimeKey.
    const Typed typed[] = {{"", std::nullopt}, {"  ", std::nullopt}, {"9:05", 905}, {"23:59", 2359},
                           {"0:00", 0},        {"9.30", 930},        {"24:00", -1}, {"9:60", -1},
                           {"9", -1},          {"9:", -1},           {":30", -1},   {"9:30:00", -1}};
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(Rep423b::TypedTime(QString::fromLatin1(t.text)), t.time);
    }
}

TEST(PatientPeriodics, BillNumberIsAWholeNumberOrRefused)
{
    // The flag and the value are separate because a blank box is valid and simply means no bill
    // number, while refused text has no value either but must not be taken for blank.
    struct Case
    {
        const char *text;
        bool ok;
        std::optional<qint64> value;
    };
    // The whole text has to be one number after trimming. Arabic-Indic digits are read as 12, but
    // 12a or a number followed by SQL is refused outright instead of being cut to its leading
    // digits.
    const Case cases[] = {{"", true, std::nullopt},  {"  ", true, std::nullopt},
                          {"12", true, 12},          {" 7 ", true, 7},
                          {"١٢", true, 12},          {"12a", false, std::nullopt},
                          {"1) or (1=1", false, {}}, {"3; Delete From Bills_a", false, {}},
                          {"1.5", false, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Rep456::BillNumber n = Rep456::ReadBillNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(n.ok, c.ok);
        EXPECT_EQ(n.value, c.value);
    }
}

TEST(PatientPeriodics, SqlOfBothLayouts)
{
    struct Case
    {
        const char *name;
        Rep456::Inputs in;
        std::vector<const char *> present;
        std::vector<const char *> absent;
    };
    // Sets just the two layout switches; the other members keep their defaults, which the cases
    // below rely on for having no patient, bill or period.
    const auto inputs = [](bool details, bool completed) {
        Rep456::Inputs in;
        in.details = details;
        in.showCompleted = completed;
        return in;
    };
    Rep456::Inputs narrowed = inputs(true, false);
    narrowed.patient = Currency(5001);
    // Needed beside the number: with the default, as in blankBox, the box counts as blank and the
    // patient is ignored.
    narrowed.patientBoxBlank = false;
    narrowed.bill = 3;
    narrowed.period = true;
    narrowed.first = 20240301;
    narrowed.last = 20240331;
    // Copied before the layout is switched, so both layouts are narrowed by identical inputs and
    // differ only in tables and aliases.
    Rep456::Inputs narrowedGeneral = narrowed;
    narrowedGeneral.details = false;
    // Together with periodUnchecked this covers the two halves of the rule: the check box without
    // both dates, and both dates without the check box, must each leave the period out.
    Rep456::Inputs periodWithoutDates = inputs(true, true);
    periodWithoutDates.period = true;
    periodWithoutDates.first = 20240301; // the last edit is empty
    Rep456::Inputs periodUnchecked = inputs(false, true);
    periodUnchecked.first = 20240301;
    periodUnchecked.last = 20240331;
    Rep456::Inputs blankBox = inputs(true, true);
    blankBox.patient = Currency(5001); // a number kept while the box was emptied
    // The absent text includes the year because the details layout has a Bill_date Between of its
    // own in Order By; searching for the words alone would always find it. Likewise Cust_id= is
    // matched with case and equals sign, so the selected Bills_a.Cust_ID does not count. Leaving
    // out completed work needs two conditions in details, on the line and on the session (C.Status
    // <> 2), but only the first in the general layout, which does not read Bills_c.
    const Case cases[] = {
        {"details without completed",
         inputs(true, false),
         {"From Bills_c C ", "Where (1=1) and ((B.IsCompleted = 0) And (A.IsPeriodic<>0) And (C.Status <> 2)) ",
          "and (A.Deleted = 0) ", "Cu.Cust_name As CustNameA",
          "Order By B.Bill_id, B.Bill_Type, C.Proc_Row_Id, (Case When C.Bill_date Between", "), C.Row_id"},
         {"Cust_id=", "Bill_id=", "Bill_date Between 2024"}},
        {"details with completed",
         inputs(true, true),
         {"Where (1=1) and (A.IsPeriodic<>0) and (A.Deleted = 0) "},
         {"IsCompleted = 0", "C.Status <> 2"}},
        {"details narrowed",
         narrowed,
         {"and (A.Cust_id=5001) ", "and (B.Bill_id=3) ", "and (A.Bill_date Between 20240301 And 20240331 Or ",
          "A.iAdjust = 1)"},
         {}},
        {"general without completed",
         inputs(false, false),
         {"Select Bills_b.*, Bills_a.Cust_ID", "Where ((Bills_b.IsCompleted = 0) And (Bills_a.IsPeriodic<>0)) ",
          "and (Bills_a.Deleted = 0) ",
          "Order By Bills_a.Bill_id, Bills_a.Bill_Type, Bills_a.Bill_date, Bills_b.Row_Id"},
         {"Bills_c", "Cust_id=", "Bill_date Between 2024"}},
        {"general with completed",
         inputs(false, true),
         {"Where (Bills_a.IsPeriodic<>0) and (Bills_a.Deleted = 0) "},
         {"IsCompleted = 0"}},
        {"general narrowed",
         narrowedGeneral,
         {"and (Bills_a.Cust_id=5001) ", "and (Bills_a.Bill_id=3) ",
          "and (Bills_a.Bill_date Between 20240301 And 20240331 Or ", "Bills_a.iAdjust = -1)"},
         {}},
        {"a period checked without both dates", periodWithoutDates, {}, {"Bill_date Between 2024"}},
        {"dates without the period checked", periodUnchecked, {}, {"Bill_date Between 2024"}},
        {"a kept number with a blank box", blankBox, {}, {"Cust_id=5001"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The switch only selects the function here, so a case must set details to the layout
        // whose fragments it lists.
        const QString sql = c.in.details ? Rep456::DetailsSql(c.in) : Rep456::GeneralSql(c.in);
        for (const char *p : c.present)
            EXPECT_TRUE(sql.contains(QString::fromLatin1(p))) << p << "\n" << sql.toStdString();
        for (const char *a : c.absent)
            EXPECT_FALSE(sql.contains(QString::fromLatin1(a))) << a << "\n" << sql.toStdString();
    }
    // The decision is also asked directly, and must agree with what the SQL of the same inputs
    // contained or left out above.
    EXPECT_TRUE(Rep456::PeriodApplies(narrowed));
    EXPECT_FALSE(Rep456::PeriodApplies(periodWithoutDates));
    EXPECT_FALSE(Rep456::PeriodApplies(periodUnchecked));
}

TEST(DoctorPeriodics, SqlOfTheDoctorAndThePeriod)
{
    // An empty doctor means every doctor, and then the doctor condition must vanish altogether
    // instead of comparing with an empty value.
    struct Case
    {
        const char *name;
        ReportPeriod period;
        QString doctor;
        QString where;
    };
    // A session's date read with its invoice's adjustment (ReportDayOrderTest runs the order).
    const QString order = QStringLiteral(") Order By A.Doctor_id, ")
                          + days::RealDaySql({QStringLiteral("C.Bill_date"), QStringLiteral("A.iAdjust")})
                          + QStringLiteral(", C.Bill_time");
    // The period is applied to the session's own date (C), but read with the adjustment of the
    // invoice (A), the same pair the sort order uses.
    const auto onSessionDays = [](int first, int last) {
        return StoredDaysCondition({QStringLiteral("C.Bill_date"), QStringLiteral("A.iAdjust")}, first, last, 0);
    };
    // The bracket opened before the session days is closed by the first character of order, so the
    // two pieces only fit together in this sequence.
    const Case cases[] = {
        {"one day, a doctor",
         {20240305, 20240305},
         QStringLiteral("43"),
         QStringLiteral(" Where (A.Deleted = 0) And (A.doctor_id=43) And (") + onSessionDays(20240305, 20240305)
             + order},
        {"a range, every doctor",
         {20240301, 20240331},
         QString(),
         QStringLiteral(" Where (A.Deleted = 0) And (") + onSessionDays(20240301, 20240331) + order},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = Rep457::Sql(c.period, c.doctor);
        // Matching the tail from Where to the very end also proves that no further condition or
        // sort column has slipped in.
        EXPECT_TRUE(sql.endsWith(c.where)) << sql.toStdString();
        EXPECT_FALSE(sql.contains(QStringLiteral("Customers"))); // the names are read per patient
    }
}

TEST(VisitCard, ClinicsOfTheDoctorOnce)
{
    // A numeric code is written bare.
    EXPECT_TRUE(Rep418::ClinicsSql(QStringLiteral("43")).endsWith(QStringLiteral("Where DoctorDuty.Doctor_id = 43")));
    // Without a doctor the comparison is with 0, as ending at the equals sign would not be valid
    // SQL.
    EXPECT_TRUE(Rep418::ClinicsSql(QString()).endsWith(QStringLiteral("Where DoctorDuty.Doctor_id = 0")));
    // A code that is no number becomes a text literal with its quote doubled, 4'3 to '4''3', so
    // the quote does not end the literal early.
    EXPECT_TRUE(Rep418::ClinicsSql(QStringLiteral("4'3")).endsWith(QStringLiteral("= '4''3'")));
}

} // namespace
