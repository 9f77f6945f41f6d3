// The sessions of a periodic line: completing, redating and ending a course,
// each one save.
#include "tests/server/money/MoneySavesFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace billing;
using namespace moneysavestest;
using finance::MoneyRefusal;

namespace {

// Drives invoice and session saves through `saves()` and then reads the stored rows back with SQL,
// so a test checks both the answer and what was written. `periodicInvoice` writes the invoice,
// `complete` and the tests' own requests act on its sessions, and `sessions` counts the rows in
// Bills_C. Cash and company invoices can share a number, so queries name the Bill_type wherever
// both exist. `grant` changes the rights of the shared `user` for the calls after it, so its place
// between two saves matters.
class PeriodicSaves : public MoneySavesTest
{
protected:
    void SetUp() override
    {
        MoneySavesTest::SetUp();
        // Sessions are planned from the server's day, so the day is fixed here, before a test
        // writes its first invoice.
        setToday(March10);
    }
    // A periodic cash invoice with one line of `qty` sessions planned from March 10.
    int periodicInvoice(int qty, Currency price, Currency discount, Currency ratio, int type = CashBill)
    {
        InvoiceSaveRequest r = newCash();
        r.header.billType = type;
        r.header.isPeriodic = true;
        LineChange line = insert(ServiceA, price, qty, discount, ratio);
        // A company invoice starts from the same cash request and then takes its contract. The
        // `discount` argument has no effect here, because the line's `patDisc` is cleared below.
        if (type == CompanyBill) {
            // Under the contract's terms, without a day bear: no complement line.
            if (value("Select Count(*) From Contract_Classes Where Contract_id = 3").toInt() == 0) {
                // The terms are written on the first company invoice of a test; a second one finds
                // them stored and does not insert them again.
                contractTerms(true);
                exec("Update Contract_Classes Set Max_Day_Bear = -1 Where Contract_id = 3");
            }
            r.header.contractId = 3;
            r.header.contractClassId = 4;
            line.line.patDisc = {};
        }
        r.lines = {line};
        return save(r).billId;
    }
    SessionAnswer complete(int bill, int session, int type = CashBill, const char *screen = "FollowUp_PeriodicProcs")
    {
        // The line, day and time are fixed, so a test varies just the invoice, the session and the
        // asking screen. No adjustment is given, which leaves the request's default.
        return saves().CompleteSession({type, bill, 1, session, 20240320, 1015, QString::fromLatin1(screen)});
    }
    // Bills_C rows of the line by status.
    int sessions(int bill, int status, int type = CashBill)
    {
        // The filter is the invoice, not the line: the count equals the line's own as long as the
        // invoice has one line.
        return value("Select Count(*) From Bills_C Where Bill_type = ? And Bill_id = ? And Status = ?",
                     {type, bill, status})
            .toInt();
    }
    void grant(const char *key, bool open, bool add, bool edit, bool del)
    {
        TzSecUsersFormPreviliges p;
        p.ScreenKey = QString::fromLatin1(key);
        p.CanOperate = open;
        p.CanAdd = add;
        p.CanEdit = edit;
        p.CanDel = del;
        // The list bound holds this one screen, with the four rights exactly as passed.
        UserRights::BindValues(&user, 0, UserPrivilegeList{p});
    }
};

TEST_F(PeriodicSaves, CompletingSessionsRecountsTheLineOfItsOwnInvoice)
{
    const int cash = periodicInvoice(3, 100, {}, 0);
    const int company = periodicInvoice(3, 100, {}, 0, CompanyBill);
    // The equal numbers are the point of the test: a statement that left out Bill_type would touch
    // the sessions of both invoices, and the checks on the company side would show it.
    ASSERT_EQ(cash, company) << "a cash and a company invoice of one number";
    EXPECT_EQ(sessions(cash, SessionPlanned), 3);
    // Sessions are planned on consecutive days, so session 3 of 3 falls two days after March 10.
    // Adding to the date as a number works because the result stays within March.
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Bill_type = 1 And Row_id = 3").toInt(), March10 + 2);

    SessionAnswer a = complete(cash, 2);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_TRUE(a.changed);
    EXPECT_EQ(a.completedNum, 1);
    EXPECT_FALSE(a.isCompleted);
    const auto done = exec("Select Date_Act, Time_Act From Bills_C Where Bill_type = 1 And Row_id = 2").rows.value(0);
    EXPECT_EQ(done.value(0).toInt(), 20240320);
    EXPECT_EQ(done.value(1).toInt(), 1015);
    EXPECT_EQ(sessions(company, SessionCompleted, CompanyBill), 0) << "the company invoice keeps its own sessions";

    EXPECT_EQ(complete(cash, 2).refusal, MoneyRefusal::RecordChanged) << "a session completed already";
    // Only a planned session is re-dated.
    const auto redate = [&](int session, int date) {
        return saves().RedateSession({CashBill, cash, 1, session, date, 0, {}});
    };
    EXPECT_EQ(redate(2, 20240401).refusal, MoneyRefusal::RecordChanged);
    // February 31 does not exist. Session 3 is still planned, so the date is the sole reason for
    // the refusal.
    EXPECT_EQ(redate(3, 20240231).refusal, MoneyRefusal::IncorrectDate);
    ASSERT_TRUE(redate(3, 20240401).ok());
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Bill_type = 1 And Row_id = 3").toInt(), 20240401);
    // Session 2 was completed on March 20, yet its planned day is still March 11: completing
    // writes Date_Act and leaves Bill_date. Moving session 3 did not shift it either.
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Bill_type = 1 And Row_id = 2").toInt(), March10 + 1);
    ASSERT_TRUE(complete(cash, 1).ok());
    // The sessions were completed in the order 2, 1, 3. The line is complete once the count
    // reaches its quantity of 3, whichever session comes last.
    a = complete(cash, 3);
    EXPECT_EQ(a.completedNum, 3);
    EXPECT_TRUE(a.isCompleted);
    const auto line = exec("Select Completed_Num, IsCompleted From Bills_b Where Bill_type = 1").rows.value(0);
    EXPECT_EQ(line.value(0).toInt(), 3);
    EXPECT_TRUE(line.value(1).toBool());
    EXPECT_EQ(value("Select IsCompleted From Bills_b Where Bill_type = 2").toInt(), 0);

    // The recount counts what is stored: a session completed elsewhere too.
    exec("Update Bills_C Set Status = 2 Where Bill_type = 2 And Row_id = 1");
    a = complete(company, 3, CompanyBill, "Edit_InsurPeriodic_Invoice");
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    // One session was set by SQL and one by this call, giving 2. Adding one to the line's stored
    // Completed_Num would have given 1.
    EXPECT_EQ(a.completedNum, 2);
    EXPECT_FALSE(a.isCompleted);

    // The right of the asking screen; an unknown screen is refused.
    grant("Edit_Normal_PeriodicProcs", true, true, false, true);
    EXPECT_EQ(complete(company, 2, CompanyBill, "Edit_Normal_Invoice").refusal, MoneyRefusal::NoPermission);
    // Session 2 of the cash invoice is completed already, so this also shows the order of checks:
    // the missing right is answered before the state of the session.
    EXPECT_EQ(complete(company, 2, CashBill, "Edit_Normal_PeriodicProcs").refusal, MoneyRefusal::NoPermission);
    // The follow-up list completes a session with its Edit right: Open alone,
    // or every other right, is refused.
    grant("FollowUp_PeriodicProcs", true, false, false, false);
    EXPECT_EQ(complete(company, 2, CompanyBill).refusal, MoneyRefusal::NoPermission);
    grant("FollowUp_PeriodicProcs", false, true, false, true);
    EXPECT_EQ(complete(company, 2, CompanyBill).refusal, MoneyRefusal::NoPermission);
    EXPECT_EQ(sessions(company, SessionCompleted, CompanyBill), 2);
}

// One course of ten sessions at 100 and what must be stored after it ends with four given.
// `discount` is an amount for the whole line, `ratio` the VAT per cent; the expected amounts are
// text that `m` turns into money.
struct CourseCase
{
    const char *what;
    bool classPatient;
    Currency discount, ratio;
    int taxBase; // 270 before deduction, 271 after
    // `total` includes the VAT, and `ledger` is the change in the patient's net. In the second
    // case the net goes from 1000 - 100 + 150 = 1050 to 400 - 40 + 60 = 420, so the ledger moves
    // by -630.
    const char *total, *patDisc, *vat, *ledger;
};

TEST_F(PeriodicSaves, EndingACourseCutsTheLineAndTheHeaderInOneSave)
{
    const CourseCase cases[] = {
        {"class of 10 %, no VAT", true, 100, 0, 270, "400", "40", "0", "-540"},
        {"class of 10 %, VAT 15 % before deduction", true, 100, 15, 270, "460", "40", "60", "-630"},
        {"a typed discount without class", false, 200, 0, 270, "400", "80", "0", "-480"},
    };
    for (const CourseCase &c : cases) {
        SCOPED_TRACE(c.what);
        resetDatabase();
        setRounding(0);
        setTaxBase(c.taxBase);
        setTaxRatio(int(c.ratio.units()));
        // The class gives 10 per cent, which on ten sessions at 100 is the same 100 that the
        // request carries as its discount.
        if (c.classPatient)
            for (const char *s : {"Update Customers Set Class_id = 3 Where Cust_id = 1001",
                                  "Insert Into Classes_cost (Class_id, Proc_id, Group_id, Pat_disc) Values (3, 940, 2, "
                                  "10)"})
                exec(s);
        const int bill = periodicInvoice(10, 100, c.discount, c.ratio);
        // Read before the sessions are completed. The sum checked at the end holds only if
        // completing them moves nothing in the month and ending the course moves all of it.
        const Currency netBefore = custMonth(Patient).first;
        // The sessions given have gaps between them, so the six to delete (3, 5, 6, 8, 9, 10) must
        // be found by status. Cutting the last six would delete session 7, which was given.
        for (int k : {1, 2, 4, 7})
            ASSERT_TRUE(complete(bill, k).ok());
        const auto before = snapshot();
        grant("FollowUp_PeriodicProcs", true, true, false, true);
        // The quantity 10 is the stored one, so the refusal can come only from the missing Edit
        // right.
        EXPECT_EQ(saves().EndCourse({CashBill, bill, 1, 10}).refusal, MoneyRefusal::NoPermission);
        grant("FollowUp_PeriodicProcs", true, false, true, false);
        EXPECT_EQ(saves().EndCourse({CashBill, bill, 1, 9}).refusal, MoneyRefusal::RecordChanged)
            << "a quantity read before a change";
        EXPECT_EQ(snapshot(), before);

        const SessionAnswer a = saves().EndCourse({CashBill, bill, 1, 10});
        ASSERT_TRUE(a.ok()) << a.message.toStdString();
        EXPECT_TRUE(a.changed);
        EXPECT_EQ(a.ledgerDelta, m(c.ledger));
        // The sessions not given keep their rows under another status: 6 deleted and 4 completed
        // still make the 10 planned.
        EXPECT_EQ(sessions(bill, SessionDeleted), 6);
        EXPECT_EQ(sessions(bill, SessionCompleted), 4);
        const auto line = exec("Select Qty, Completed_Num, Pat_disc, IsCompleted From Bills_b").rows.value(0);
        EXPECT_EQ(line.value(0).toInt(), 4);
        EXPECT_EQ(line.value(1).toInt(), 4);
        // The discount shrinks with the quantity: 100 × 4 / 10 = 40, and the typed 200 becomes 80.
        EXPECT_EQ(money(line.value(2)), m(c.patDisc));
        EXPECT_TRUE(line.value(3).toBool());
        const InvoiceStamp h = stamp(CashBill, bill);
        EXPECT_EQ(h.totalCost, m(c.total));
        EXPECT_EQ(h.patDisc, m(c.patDisc));
        EXPECT_EQ(money(value("Select VAT_B From Bills_a")), m(c.vat));
        EXPECT_EQ(custMonth(Patient).first, netBefore + m(c.ledger)) << "the month of Bill_date";
        expectLedgersAsRebuilt();

        // Ended once: nothing more happens.
        const auto after = snapshot();
        // The quantity sent is now 4, as the first end stored it; the old 10 would no longer match
        // the line.
        const SessionAnswer again = saves().EndCourse({CashBill, bill, 1, 4});
        EXPECT_TRUE(again.ok());
        EXPECT_FALSE(again.changed);
        EXPECT_EQ(snapshot(), after);
    }
}

TEST_F(PeriodicSaves, OnlyACashCourseWithSessionsLeftIsEnded)
{
    const int company = periodicInvoice(2, 100, {}, 0, CompanyBill);
    // The line and quantity are right and both sessions are still planned, so the invoice type
    // alone makes this a bad request.
    EXPECT_EQ(saves().EndCourse({CompanyBill, company, 1, 2}).refusal, MoneyRefusal::BadRequest);
    const int cash = periodicInvoice(2, 100, {}, 0);
    ASSERT_TRUE(complete(cash, 1).ok());
    // The sessions are completed behind the line's back: its Completed_Num still says 1 of 2.
    // Ending must therefore look at the session rows to find that none is left.
    exec("Update Bills_C Set Status = 2 Where Bill_type = 1");
    const auto before = snapshot();
    const SessionAnswer a = saves().EndCourse({CashBill, cash, 1, 2});
    EXPECT_TRUE(a.ok());
    EXPECT_FALSE(a.changed) << "every session given: nothing to end";
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(saves().EndCourse({CashBill, cash, 5, 2}).refusal, MoneyRefusal::RecordChanged) << "no such line";
}

TEST_F(PeriodicSaves, LinesNeedTheEditRightAndAnEmptyInvoiceGoesOnlyWithDelete)
{
    const int bill = periodicInvoice(2, 100, {}, 0);
    grant("Edit_Normal_PeriodicProcs", true, true, false, false);
    const LineChange more = insert(ServiceB, 35, 1);
    // The user holds Add but not Edit. Adding a line to a stored invoice counts as editing it, so
    // Add is not enough.
    EXPECT_EQ(saves().SaveInvoice(saved(bill, {more})).refusal, MoneyRefusal::NoPermission);
    grant("Edit_Normal_PeriodicProcs", true, false, true, false);
    EXPECT_TRUE(saves().SaveInvoice(saved(bill, {more})).ok());
    // The new line has quantity 1 and gets its one session in the same save, under its own line
    // number 2.
    EXPECT_EQ(value("Select Count(*) From Bills_C Where Proc_Row_id = 2").toInt(), 1);
    grant("Edit_Normal_PeriodicProcs", true, false, true, true);
    save(saved(bill, {change(LineChange::Delete, CashBill, bill, 1), change(LineChange::Delete, CashBill, bill, 2)}));
    EXPECT_EQ(value("Select Count(*) From Bills_C").toInt(), 0) << "the lines took their sessions";
    grant("Edit_Normal_PeriodicProcs", true, true, true, false);
    // The invoice has no lines left here, so closing it means removing it, and that asks for
    // Delete even when Add and Edit are both held.
    EXPECT_EQ(saves().CloseInvoice({CashBill, bill, stamp(CashBill, bill), March10, 0, 0}).refusal,
              MoneyRefusal::NoPermission);
    grant("Edit_Normal_PeriodicProcs", true, false, true, true);
    const InvoiceCloseAnswer closed = saves().CloseInvoice({CashBill, bill, stamp(CashBill, bill), March10, 0, 0});
    EXPECT_TRUE(closed.ok());
    EXPECT_EQ(closed.action, InvoiceCloseAnswer::Removed);
}

// A session's dates are stored under its invoice's adjustment, whatever
// adjustment a workstation typed them under: a Hijri invoice written under 1,
// a session moved to a day typed under -1 and one completed on a day typed
// under 2 are stored as the dates of those days under 1; a Gregorian day
// stays as typed. An adjustment outside -2 to 2, or one the request's reader
// cannot take as a whole number, is refused and nothing changes.
TEST_F(PeriodicSaves, SessionDaysTypedUnderAnyAdjustmentAreStoredUnderTheInvoices)
{
    exec("Delete From Settings Where Setting_id In (146, 147)");
    exec("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
         "(146, 'UseHijri', 'True', 0, 0), (147, 'iHijriAdjust', '1', 0, 0)");
    allowTypedDates(false);
    const int bill = periodicInvoice(3, 100, {}, 0);
    // The adjustment is kept on the invoice when it is written; the days checked below are read
    // under this 1.
    ASSERT_EQ(value("Select iAdjust From Bills_a Where Bill_type = 1 And Bill_id = ?", {bill}).toInt(), 1);
    const long long march10 = QDate(2024, 3, 10).toJulianDay();
    // Turns a stored date into days from March 10, so that dates of either calendar can be
    // compared. The column name is put into the text because SQL cannot bind a name as a
    // parameter.
    const auto dayOf = [&](const char *column, int session) {
        const int date = value(QStringLiteral("Select %1 From Bills_C Where Bill_type = 1 And Row_id = ?")
                                   .arg(QLatin1String(column))
                                   .toUtf8()
                                   .constData(),
                               {session})
                             .toInt();
        return days::RealDay(date, 1) - march10;
    };
    EXPECT_EQ(dayOf("Bill_date", 1), 0) << "planned from the server's today";

    // Session 2 is moved twice, first to a Hijri date and then to a Gregorian one. The order
    // matters: the check after the loop expects the Gregorian number to be the one left.
    const struct
    {
        int session;
        int date; // the day typed, as the workstation's calendar writes it
        int adjust;
        long long day; // the real day it names, from March 10
    } moves[] = {
        {2, days::DateOf(march10 + 5, true, -1), -1, 5},
        {3, days::DateOf(march10 + 7, true, 2), 2, 7},
        {2, 20240312, 0, 2},
    };
    for (const auto &m : moves) {
        const SessionAnswer a = saves().RedateSession({CashBill, bill, 1, m.session, m.date, 0, {}, m.adjust});
        ASSERT_TRUE(a.ok()) << a.message.toStdString();
        // Real days are compared rather than numbers, since a Hijri date typed under another
        // adjustment is stored as a different number for the same day.
        EXPECT_EQ(dayOf("Bill_date", m.session), m.day) << m.date;
    }
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Bill_type = 1 And Row_id = 2").toInt(), 20240312);
    const SessionAnswer done = saves().CompleteSession({CashBill, bill, 1, 1, days::DateOf(march10 + 1, true, -2), 1015,
                                                        QStringLiteral("FollowUp_PeriodicProcs"), -2});
    ASSERT_TRUE(done.ok()) << done.message.toStdString();
    EXPECT_EQ(dayOf("Date_Act", 1), 1);

    const auto before = snapshot();
    // 3 and -3 are the first values outside the range on each side.
    for (const int adjust : {3, -3, 100}) {
        // Session 3 is still planned and the date is well formed, so nothing but the adjustment
        // can cause the refusal.
        EXPECT_EQ(saves().RedateSession({CashBill, bill, 1, 3, 14450910, 0, {}, adjust}).refusal,
                  MoneyRefusal::IncorrectDate)
            << adjust;
        EXPECT_EQ(saves()
                      .CompleteSession(
                          {CashBill, bill, 1, 3, 14450910, 1015, QStringLiteral("FollowUp_PeriodicProcs"), adjust})
                      .refusal,
                  MoneyRefusal::IncorrectDate)
            << adjust;
    }
    EXPECT_EQ(snapshot(), before);
    // A string, a fraction and a boolean: none may be quietly converted, and the error must name
    // the field.
    for (const char *adjust : {"\"1\"", "1.5", "true"}) {
        SessionRequest read;
        QString error;
        EXPECT_FALSE(
            fromJson(QJsonDocument::fromJson(
                         QStringLiteral("{\"billId\": 1, \"iAdjust\": %1}").arg(QLatin1String(adjust)).toUtf8())
                         .object(),
                     &read, &error))
            << adjust;
        EXPECT_TRUE(error.contains(QLatin1String("iAdjust"))) << error.toStdString();
    }
}

TEST_F(PeriodicSaves, AFailureInTheSessionSavesLeavesNothingHalfDone)
{
    // Each scenario has a name, a preparation and the save under test, which returns whether it
    // succeeded. The first needs no preparation because its save creates the invoice itself.
    const FailureScenario scenarios[] = {
        {"a periodic line with its sessions", [] {},
         [&] {
             InvoiceSaveRequest r = newCash();
             r.header.isPeriodic = true;
             r.lines = {insert(ServiceA, 100, 3)};
             return saves().SaveInvoice(r).ok();
         }},
        {"a session completed", [&] { periodicInvoice(3, 100, {}, 0); }, [&] { return complete(1, 1).ok(); }},
        {"a course ended",
         [&] {
             // With one of three sessions given, ending has two to delete as well as a discount
             // and VAT to cut, so there is work in several tables to undo.
             periodicInvoice(3, 100, 30, 15);
             complete(1, 1);
         },
         [&] {
             return saves().EndCourse({CashBill, 1, 1, 3}).ok();
         }},
    };
    for (const FailureScenario &s : scenarios) {
        const QStringList points = expectNothingHalfDone(s);
        // The points returned must include at least one belonging to the session saves, otherwise
        // the scenario would have proved nothing about them.
        EXPECT_TRUE(points.contains(QStringLiteral("SaveInvoice.session"))
                    || points.contains(QStringLiteral("CompleteSession.completed"))
                    || points.contains(QStringLiteral("EndCourse.posted")))
            << s.what;
    }
}

// The company visit: every line change rewrites the patient's company
// invoices of the contract and day as one unit.

} // namespace
