// The session rules of periodic procedures: planned dates one step apart,
// the recount, how a session shows, the end of a course with the header it
// leaves, and the session requests on the wire.
#include "domain/billing/InvoiceTotals.h"
#include "domain/billing/PeriodicSessions.h"
#include "domain/dates/RealDays.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace billing;

namespace {

Currency m(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// Dates are numbers in the form yyyymmdd: 20250228 splits into 2025, 2 and 28, and the day after
// is packed again as 20250301. Handing this step to PlannedSessionDates keeps the first test on
// plain Gregorian days.
int gregorianNext(int date)
{
    const QDate d(date / 10000, date / 100 % 100, date % 100);
    const QDate n = d.addDays(1);
    return n.year() * 10000 + n.month() * 100 + n.day();
}

TEST(PeriodicSessions, PlannedDatesStepOneDayFromThePost)
{
    EXPECT_EQ(PlannedSessionDates(20250228, 5, gregorianNext),
              (QVector<int>{20250228, 20250301, 20250302, 20250303, 20250304}));
    EXPECT_EQ(PlannedSessionDates(20240228, 3, gregorianNext), (QVector<int>{20240228, 20240229, 20240301}))
        << "a leap year";
    EXPECT_TRUE(PlannedSessionDates(20250228, 0, gregorianNext).isEmpty()) << "quantity 0 plans no session";
    int steps = 0;
    // The returned dates are ignored here; the lambda only counts its calls, because a single
    // session must not ask for a following day that may not exist.
    PlannedSessionDates(20250101, 1, [&](int d) {
        ++steps;
        return d;
    });
    EXPECT_EQ(steps, 0) << "one session needs no step";
}

TEST(PeriodicSessions, TheNextDayInEitherCalendar)
{
    const struct
    {
        // A next of 0 means there is no following day to give: the date is not real in its
        // calendar, or it is the last one covered. The calendar is read from the number itself, so
        // 14460829 steps to 14460901 after a Hijri month of 29 days.
        int date, next;
        const char *what;
    } cases[] = {
        {20250228, 20250301, "February of a common year"},
        {20240228, 20240229, "February of a leap year"},
        {20241231, 20250101, "the year's end"},
        {14460829, 14460901, "a Hijri month of 29 days"},
        {14460929, 14460930, "a Hijri month of 30 days"},
        {14460930, 14461001, "its last day"},
        {14451229, 14451230, "the twelfth month of a Hijri leap year"},
        {14451230, 14460101, "and its last day"},
        {14461229, 14470101, "the twelfth month of a common Hijri year"},
        {14461230, 0, "a day that year has not"},
        {20250231, 0, "no real day"},
        {20991231, 0, "past the years of the calendar"},
        {0, 0, "no date"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NextSessionDay(c.date), c.next) << c.what;
    // With no step function given, the planning crosses the month in the date's own calendar;
    // Gregorian rules would have put 14460830 third.
    EXPECT_EQ(PlannedSessionDates(14460828, 3), (QVector<int>{14460828, 14460829, 14460901}));
}

// A save of a periodic line keeps qty - C planned sessions beside its C
// completed ones and recounts the line.
TEST(PeriodicSessions, ASavedLineHoldsItsQuantityInSessions)
{
    constexpr int P = SessionPlanned, C = SessionCompleted, D = SessionDeleted;
    using Added = QVector<QPair<int, int>>;
    const struct
    {
        const char *what;
        QVector<StoredSession> stored;
        int qty;
        // The order counts: numbers go from the highest down, as 4 then 3 when quantity 2 leaves
        // one completed session and room for one planned.
        QVector<int> removed;
        // Pairs of session number and planned date. New sessions take the lowest unused number,
        // and deleted ones still occupy theirs: with 1 completed and 2 and 3 deleted, quantity 2
        // adds number 4. The first added session falls on the day of the save.
        Added added;
        int completedNum;
        bool isCompleted;
    } cases[] = {
        {"a new line", {}, 3, {}, {{1, 20250228}, {2, 20250301}, {3, 20250302}}, 0, false},
        {"saved again as it was", {{1, C}, {2, P}}, 2, {}, {}, 1, false},
        {"a completed line raised opens again", {{1, C}, {2, C}}, 3, {}, {{3, 20250228}}, 2, false},
        {"raised by two, planned from the day of the save", {{1, P}}, 3, {}, {{2, 20250228}, {3, 20250301}}, 0, false},
        {"lowered: the highest planned go", {{1, C}, {2, P}, {3, P}, {4, P}}, 2, {4, 3}, {}, 1, false},
        {"lowered to what was given completes it", {{1, P}, {2, C}, {3, P}}, 1, {3, 1}, {}, 1, true},
        {"a free number is taken first", {{1, P}, {3, C}}, 3, {}, {{2, 20250228}}, 1, false},
        {"an ended course keeps its deleted sessions", {{1, C}, {2, D}, {3, D}}, 2, {}, {{4, 20250228}}, 1, false},
        {"quantity 0 plans nothing", {}, 0, {}, {}, 0, true},
    };
    for (const auto &c : cases) {
        const LineSessionPlan plan = PlanLineSessions(c.stored, c.qty, 20250228);
        EXPECT_FALSE(plan.belowCompleted) << c.what;
        EXPECT_EQ(plan.removed, c.removed) << c.what;
        EXPECT_EQ(plan.added, c.added) << c.what;
        EXPECT_EQ(plan.recount.completedNum, c.completedNum) << c.what;
        EXPECT_EQ(plan.recount.isCompleted, c.isCompleted) << c.what;
    }
    // Quantity 1 less two completed would ask for -1 planned sessions, so the plan raises the flag
    // and leaves even the planned session 3 alone, giving the caller no change to apply.
    const LineSessionPlan below = PlanLineSessions({{1, C}, {2, C}, {3, P}}, 1, 20250228);
    EXPECT_TRUE(below.belowCompleted) << "two sessions were given";
    EXPECT_TRUE(below.removed.isEmpty() && below.added.isEmpty());
}

TEST(PeriodicSessions, RecountCapsAtTheQuantity)
{
    struct Case
    {
        int completed, qty, num;
        bool done;
    };
    // The count is the smaller of completed and quantity, and a line is complete once completed
    // reaches the quantity: 5 of 3 counts as 3, and 0 of 0 is complete.
    for (const Case &c : {Case{0, 3, 0, false}, Case{2, 3, 2, false}, Case{3, 3, 3, true}, Case{5, 3, 3, true},
                          Case{0, 0, 0, true}, Case{1, 1, 1, true}}) {
        const SessionRecount r = RecountSessions(c.completed, c.qty);
        EXPECT_EQ(r.completedNum, c.num) << c.completed << "/" << c.qty;
        EXPECT_EQ(r.isCompleted, c.done) << c.completed << "/" << c.qty;
    }
}

TEST(PeriodicSessions, HowASessionShows)
{
    // Planned and today compared as the real days they name, in either
    // calendar, each Hijri date with its own adjustment.
    const long long dec10 = QDate(2026, 12, 10).toJulianDay();
    // Writes a real day as the Hijri number it has under one adjustment: hijri(1, 1) is 11
    // December. The adjustment must travel with the number, since the number alone does not fix
    // the day.
    const auto hijri = [dec10](int daysOn, int adjust) { return days::DateOf(dec10 + daysOn, true, adjust); };
    const int today = 20261210;
    const int sameNumber = hijri(0, 0); // 10 December under 0, 9 under 1, 11 under -1
    const struct
    {
        // Only a planned session is compared with today, and today itself still counts as active.
        // A deleted one with a future date and a completed one with a past date keep their status;
        // 0 or 30 February names no real day and so shows as expired.
        int status, planned, plannedAdjust, today, todayAdjust;
        SessionShown shown;
    } cases[] = {
        {SessionPlanned, today, 0, today, 0, SessionShown::Active},
        {SessionPlanned, 20261211, 0, today, 0, SessionShown::Active},
        {SessionPlanned, 20261209, 0, today, 0, SessionShown::Expired},
        {SessionPlanned, 0, 0, today, 0, SessionShown::Expired},
        {SessionPlanned, 20260230, 0, today, 0, SessionShown::Expired},
        // A Gregorian session after a switch to Hijri, and a Hijri one back in Gregorian.
        {SessionPlanned, 20261211, 0, hijri(0, 1), 1, SessionShown::Active},
        {SessionPlanned, 20261209, 0, hijri(0, 1), 1, SessionShown::Expired},
        {SessionPlanned, hijri(1, 1), 1, today, 0, SessionShown::Active},
        {SessionPlanned, hijri(-1, 1), 1, today, 0, SessionShown::Expired},
        // One stored Hijri date names another day under another adjustment.
        {SessionPlanned, sameNumber, -1, today, 0, SessionShown::Active},
        {SessionPlanned, sameNumber, 1, today, 0, SessionShown::Expired},
        {SessionDeleted, 20261211, 0, today, 0, SessionShown::Deleted},
        {SessionCompleted, 20261209, 0, today, 0, SessionShown::Completed},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SessionShownOf(c.status, c.planned, c.plannedAdjust, c.today, c.todayAdjust), c.shown)
            << c.planned << "/" << c.plannedAdjust << " on " << c.today << "/" << c.todayAdjust;
    EXPECT_EQ(SessionShownText(SessionShown::Expired, false), QStringLiteral("Expired"));
    EXPECT_EQ(SessionShownText(SessionShown::Deleted, true), QStringLiteral("ملغاه"));
    EXPECT_EQ(LineStatusText(true, true), QStringLiteral("تمت"));
    EXPECT_EQ(LineStatusText(false, false), QStringLiteral("Active"));
}

// A line of quantity 10 at 100 with four sessions given.
struct CourseCase
{
    const char *what;
    LineMoney line;
    // Whether the patient has a class, its percentage and the VAT base decide how the line is
    // refigured. A class takes its percentage of what was given (10 % of 4 at 100 is 40), while a
    // typed discount shrinks pro rata (200 times 4 of 10 is 80).
    CourseEndTerms terms;
    const char *patDisc, *unitVat;
    // The header of an invoice holding only that line, before and after.
    const char *totalBefore, *totalAfter, *ledger;
};

TEST(PeriodicSessions, EndOfCourseCutsTheLineAndItsHeader)
{
    // The row with VAT after deduction, traced: 4 at 100 less 40 leaves 360, which is 90 a unit
    // with VAT 13.5, so the header falls from 1000 + 135 to 400 + 54. Net of the discount that is
    // 1035 before and 414 after, a ledger change of -621.
    const CourseCase cases[] = {
        {"class of 10 %",
         {10, Currency(100), Currency(100), {}, {}, {}},
         {true, Currency(10), VatBase::Kept},
         "40",
         "0",
         "1000",
         "400",
         "-540"},
        {"class of 10 % with VAT before deduction",
         {10, Currency(100), Currency(100), {}, Currency(15), Currency(15)},
         {true, Currency(10), VatBase::BeforeDeduction},
         "40",
         "15",
         "1150",
         "460",
         "-630"},
        {"class of 10 % with VAT after deduction",
         {10, Currency(100), Currency(100), {}, Currency(15), m("13.5")},
         {true, Currency(10), VatBase::AfterDeduction},
         "40",
         "13.5",
         "1135",
         "454",
         "-621"},
        {"a typed discount without class, kept pro rata",
         {10, Currency(100), Currency(200), {}, {}, {}},
         {false, {}, VatBase::Kept},
         "80",
         "0",
         "1000",
         "400",
         "-480"},
        {"a class without a percentage gives none",
         {10, Currency(100), Currency(200), {}, {}, {}},
         {true, {}, VatBase::Kept},
         "0",
         "0",
         "1000",
         "400",
         "-400"},
        {"a third of a typed discount, exact",
         {3, Currency(100), Currency(10), {}, {}, {}},
         {false, {}, VatBase::Kept},
         "3.3333",
         "0",
         "300",
         "100",
         "-193.3333"},
    };
    for (const CourseCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A row of quantity 3 ends after one session and the others after four, so a new row needs
        // a quantity of 3 or one above 4: with nothing left to cut, EndOfCourse returns no line.
        const int completed = c.line.qty == 3 ? 1 : 4;
        const std::optional<LineMoney> after = EndOfCourse(c.line, completed, c.terms);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->qty, completed);
        EXPECT_EQ(after->unitPrice, c.line.unitPrice);
        EXPECT_EQ(after->patDisc, m(c.patDisc));
        EXPECT_EQ(after->vatB, m(c.unitVat));
        const CashTotals before = CashInvoiceTotals({c.line}, 0);
        const CashTotals now = CashInvoiceTotals({*after}, 0);
        EXPECT_EQ(before.totalCost, m(c.totalBefore));
        EXPECT_EQ(now.totalCost, m(c.totalAfter));
        // totalCost does not have the patient discount taken off, so the discount is subtracted on
        // both sides before they are compared; a negative result means the cut line owes less than
        // before.
        EXPECT_EQ((now.totalCost - after->patDisc) - (before.totalCost - c.line.patDisc), m(c.ledger));
    }
}

TEST(PeriodicSessions, NothingToEndWhenEverySessionWasGiven)
{
    const LineMoney line{3, Currency(100), {}, {}, {}, {}};
    EXPECT_FALSE(EndOfCourse(line, 3, {}));
    EXPECT_FALSE(EndOfCourse(line, 4, {}));
    // This is not the same as nothing to end: a line does come back, and its quantity stays 0
    // instead of being raised to 1 as it is when a cash line is priced.
    const std::optional<LineMoney> none = EndOfCourse(line, 0, {});
    ASSERT_TRUE(none) << "no session given: the course ends with nothing charged";
    EXPECT_EQ(none->qty, 0);
    EXPECT_EQ(CashLineNet(*none), Currency());
}

TEST(PeriodicSessions, RequestsTravelWhole)
{
    SessionRequest c;
    c.billType = 2;
    c.billId = 17;
    c.procRowId = 3;
    c.rowId = 4;
    c.date = 14460828;
    c.time = 1130;
    c.screenKey = QStringLiteral("FollowUp_PeriodicProcs");
    SessionRequest c2;
    QString error;
    ASSERT_TRUE(fromJson(toJson(c), &c2, &error)) << error.toStdString();
    // Comparing the two JSON forms covers what toJson writes; a field it left out would be missing
    // on both sides and go unnoticed, so screenKey is also compared directly.
    EXPECT_EQ(toJson(c2), toJson(c));
    EXPECT_EQ(c2.screenKey, c.screenKey);

    CourseEndRequest e{1, 9, 2, 10};
    CourseEndRequest e2;
    ASSERT_TRUE(fromJson(toJson(e), &e2, &error));
    EXPECT_EQ(e2.rowId, 2);
    EXPECT_EQ(e2.qty, 10);

    SessionAnswer a;
    // A refusal and two amounts are set together, one negative and one with a fraction, so the
    // enum, the sign and the decimals must each survive the round trip.
    a.refusal = finance::MoneyRefusal::NoPermission;
    a.ledgerDelta = m("-630");
    a.totalCost = m("460.5");
    a.changed = true;
    SessionAnswer a2;
    ASSERT_TRUE(fromJson(toJson(a), &a2, &error));
    EXPECT_EQ(a2.refusal, finance::MoneyRefusal::NoPermission);
    EXPECT_EQ(a2.ledgerDelta, m("-630"));
    EXPECT_EQ(a2.totalCost, m("460.5"));
    EXPECT_TRUE(a2.changed);
}

} // namespace
