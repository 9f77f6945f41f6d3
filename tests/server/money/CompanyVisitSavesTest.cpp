// A company visit saved as one unit: its shares, covers and complement,
// its periodic lines, and two clients adding to one day.
#include "tests/server/money/MoneySavesFixture.h"

using namespace billing;
using namespace moneysavestest;
using finance::MoneyRefusal;

namespace {

// The invoices of one patient on one day form a visit, and each save works out the shares of the
// whole visit again. Under the usual terms here a service is discounted by 10 %, the company pays
// 80 % of the rest and the patient bears 50 for the visit. What is missing to 50 is put on a
// complement line, Proc_id -1. A test calls contractTerms before its first save.
class CompanyVisitSaves : public MoneySavesTest
{
protected:
    void SetUp() override
    {
        MoneySavesTest::SetUp();
        exec("Delete From Settings Where Setting_id In (270, 271, 272)"); // the lines keep their VAT of 0
    }
    static int today() { return TodayIntDate(WorkingCalendar{}); }
    // A cash request turned into a company one under contract 3, class 4. It is dated today
    // because a line of an earlier day can no longer be deleted.
    static InvoiceSaveRequest newCompany()
    {
        InvoiceSaveRequest r = newCash();
        r.header.billType = CompanyBill;
        r.header.billDate = today();
        r.header.contractId = 3;
        r.header.contractClassId = 4;
        return r;
    }
    static LineChange service(int proc, Currency price) { return insert(proc, price, 1, {}, 0); }
    InvoiceSaveAnswer add(int bill, int proc, Currency price)
    {
        // Bill 0 opens a new invoice for the service; any other number adds the line to that saved
        // invoice. Either way the visit is shared out again, so lines of other invoices may change
        // too.
        if (bill == 0) {
            InvoiceSaveRequest r = newCompany();
            r.lines = {service(proc, price)};
            return save(r);
        }
        return save(saved(bill, {service(proc, price)}, CompanyBill));
    }
    InvoiceSaveAnswer remove(int bill, int row)
    {
        return save(saved(bill, {change(LineChange::Delete, CompanyBill, bill, row)}, CompanyBill));
    }
    // The company lines: Bill_id, Row_id, Proc_id, Unit_price, Co_disc.
    QVector<QVector<QVariant>> lines()
    {
        return exec("Select Bill_id, Row_id, Proc_id, Unit_price, Co_disc From Bills_b Where Bill_type = 2 "
                    "Order By 1, 2")
            .rows;
    }
    Currency line(int bill, int row, const char *column)
    {
        // The column name is put into the text because SQL cannot bind a name as a parameter; the
        // two numbers are bound.
        return money(exec(QStringLiteral("Select %1 From Bills_b Where Bill_type = 2 And Bill_id = ? And Row_id = ?")
                              .arg(QLatin1String(column)),
                          {bill, row})
                         .rows.value(0)
                         .value(0));
    }
    // What the visit leaves to the patient, by its headers.
    Currency visitNet()
    {
        // Voided invoices are left out, and IsNull turns the Null sum of no invoices into 0.
        return money(value("Select IsNull(Sum(Total_Cost - Co_disc), 0) From Bills_a Where Bill_type = 2 And "
                           "Deleted = 0"));
    }
    Currency monthDebits()
    {
        // The ledger is kept by year and month, cut from the date number: 20261110 gives 2026 and
        // 11.
        return money(value("Select Trans_debits From Cust_ledger Where Cust_id = 1001 And Year_id = ? And "
                           "Month_id = ?",
                           {today() / 10000, today() / 100 % 100}));
    }
    Currency patientDebits() { return money(value("Select Debits From Customers Where Cust_id = 1001")); }
    // Every column of the real lines but the company share and the VAT.
    QVector<QVector<QVariant>> keptColumns()
    {
        // The complement is left out by Proc_id > 0, since a save may remove it, move it or change
        // its amount. What remains are lines a rewrite has to preserve.
        QVector<QVector<QVariant>> rows = exec("Select * From Bills_b Where Bill_type = 2 And Proc_id > 0 "
                                               "Order By Bill_id, Row_id")
                                              .rows;
        // A query without rows, run for its column names alone, so a column added to the table
        // later is compared without a change here.
        const sql::SqlResult names = exec("Select * From Bills_b Where 1 = 0");
        // Runs from the last column to the first, so that removing one does not shift those still
        // to be looked at.
        for (auto &row : rows)
            for (int i = names.columns.size() - 1; i >= 0; --i)
                if (names.columns[i].name == QLatin1String("Co_disc")
                    || names.columns[i].name == QLatin1String("VAT_B"))
                    row.removeAt(i);
        return rows;
    }
};

// A price of 180 leaves the patient 20 %, which is 36, and the company 144. The complement of 14
// brings the patient to 50 and the total to 194.
TEST_F(CompanyVisitSaves, CheckFiveOverTheMoneyService)
{
    contractTerms(false);
    InvoiceSaveAnswer a = add(0, ServiceA, 180);
    EXPECT_EQ(a.totalCost, Currency(194));
    EXPECT_EQ(a.coDisc, Currency(144));
    EXPECT_EQ(lines(), (QVector<QVector<QVariant>>{
                           {1, 1, 940, QVariant::fromValue(Currency(180)), QVariant::fromValue(Currency(144))},
                           {1, 2, -1, QVariant::fromValue(Currency(14)), QVariant::fromValue(Currency())}}));
    EXPECT_EQ(monthDebits(), Currency(50));
    EXPECT_EQ(patientDebits(), Currency(50));
    EXPECT_EQ(value("Select Proc_Type From Bills_b Where Proc_id = -1").toInt(), -1);
    // The terms went onto the line.
    EXPECT_EQ(money(value("Select Discount From Bills_b Where Row_id = 1")), Currency(10));
    EXPECT_EQ(money(value("Select Max_Day_Bear From Bills_b Where Row_id = 1")), Currency(50));

    // A second service of 90: the complement goes, the patient's day stays 50.
    a = add(1, ServiceB, 90);
    // The patient would bear 36 + 18 = 54, already over 50, so no complement is needed. The
    // company takes the 4 above it: 72 + 4 = 76 on the line of 90, and 144 + 76 = 220 in all. The
    // line is row 3 because the complement still held row 2 when it was entered.
    EXPECT_EQ(value("Select Count(*) From Bills_b Where Proc_id < 0").toInt(), 0);
    EXPECT_EQ(line(1, 3, "Co_disc"), Currency(76));
    EXPECT_EQ(a.coDisc, Currency(220));
    EXPECT_EQ(InvoicePatientDebit(a.totalCost, a.coDisc, a.patDisc), Currency(50));
    EXPECT_EQ(monthDebits(), Currency(50));
    expectLedgersAsRebuilt();

    // With a visit coverage of 100 the company takes 100 and the patient 80.
    resetDatabase();
    // The reset brings back a fresh database, so SetUp has to take the VAT settings out again
    // before the next terms are set.
    SetUp();
    contractTerms(false, 100);
    a = add(0, ServiceA, 180);
    EXPECT_EQ(a.coDisc, Currency(100));
    EXPECT_EQ(a.totalCost, Currency(180));
    EXPECT_EQ(monthDebits(), Currency(80));
}

TEST_F(CompanyVisitSaves, TwoInvoicesOfADayStayOneUnit)
{
    // Invoice 1 leaves the patient 36 and invoice 2 leaves 2. That makes 38, so the complement
    // shrinks from 14 to 12 and moves to the invoice saved last.
    contractTerms(false);
    add(0, ServiceA, 180); // invoice 1: 180 (144) and the complement 14
    add(0, 942, 10); // invoice 2: 10 (8); the complement 12 moves here
    EXPECT_EQ(value("Select Bill_id From Bills_b Where Proc_id = -1").toInt(), 2);
    EXPECT_EQ(money(value("Select Unit_price From Bills_b Where Proc_id = -1")), Currency(12));
    // Columns the rewrite must keep, set as another screen would.
    exec("Update Bills_b Set Approval_id = 'AP-7', Cur_Proc_Cost = 200, Followup_done = 0, Completed_Num = 2, "
         "IsCompleted = 1, Doctor_id = 6, Clinic_id = 5, Duty_type = 1, Followup_date = 20991231 Where Proc_id > 0");

    struct Step
    {
        const char *what;
        std::function<void()> run;
    };
    // What the patient would bear after each step: 36 + 18 + 2 = 56, held at 50 without a
    // complement; 18 + 2 = 20, with a complement of 30; 18 + 2 + 36 = 56, held at 50 again; and 20
    // with 30 once more. The steps build on each other, so their order matters.
    const Step steps[] = {
        {"a third service on invoice 1", [&] { add(1, ServiceB, 90); }},
        {"the first line of invoice 1 deleted", [&] { remove(1, 1); }},
        {"another service on invoice 2", [&] { add(2, ServiceA, 180); }},
        {"the new line of invoice 2 deleted", [&] { remove(2, 2); }},
    };
    for (const Step &step : steps) {
        // Keyed by invoice and row, which are the second and third columns of the table. The
        // columns that keptColumns removes must stay behind these two, or the key would read the
        // wrong values.
        const auto keyed = [&] {
            QMap<QPair<int, int>, QVector<QVariant>> rows;
            for (const auto &row : keptColumns())
                rows.insert({row.value(1).toInt(), row.value(2).toInt()}, row);
            return rows;
        };
        const auto before = keyed();
        step.run();
        // A line kept differs from before in its share and VAT only.
        const auto after = keyed();
        // Goes through the lines present after the step. One just added has no earlier state and
        // is passed over; one just deleted does not come up.
        for (auto it = after.begin(); it != after.end(); ++it) {
            if (before.contains(it.key())) {
                EXPECT_EQ(it.value(), before.value(it.key()))
                    << step.what << ", line " << it.key().first << "/" << it.key().second;
            }
        }
        EXPECT_EQ(visitNet(), Currency(50)) << step.what;
        EXPECT_EQ(monthDebits(), Currency(50)) << step.what;
        EXPECT_EQ(patientDebits(), Currency(50)) << step.what;
        // At most one, not exactly one: the first and third steps need no complement, the second
        // and fourth do.
        EXPECT_LE(value("Select Count(*) From Bills_b Where Proc_id < 0").toInt(), 1) << step.what;
    }
    // 90 is the visit's first line now (bear 18), 10 its second (bear 2):
    // the complement of 30 is on invoice 2, edited last.
    EXPECT_EQ(money(value("Select Unit_price From Bills_b Where Proc_id = -1")), Currency(30));
    EXPECT_EQ(line(1, 2, "Co_disc"), Currency(72)) << "the line of 90 took the row the complement left";
    EXPECT_EQ(value("Select Bill_id From Bills_b Where Proc_id = -1").toInt(), 2)
        << "the complement follows the invoice last edited";
    expectLedgersAsRebuilt();
}

// A first run that succeeds collects the name of each point the save passes. The same state is
// then built again for every point, the delete is made to fail there, and the database must equal
// the snapshot taken before it.
TEST_F(CompanyVisitSaves, AFailureInTheRebuildChangesNothing)
{
    contractTerms(false);
    add(0, ServiceA, 180);
    add(0, 942, 10);
    add(1, ServiceB, 90);
    QStringList points;
    WriteTransaction::SetFaultHook([&](const QString &p) {
        points << p;
        // False lets the save go on; the hook further down returns true at one chosen point to
        // make it fail.
        return false;
    });
    const auto del = [&] {
        return saves().SaveInvoice(saved(1, {change(LineChange::Delete, CompanyBill, 1, 1)}, CompanyBill)).ok();
    };
    const auto before = snapshot();
    ASSERT_TRUE(del());
    // Without this check the loop could pass while never failing inside the rewriting of the
    // visit.
    ASSERT_TRUE(points.contains(QStringLiteral("CompanyVisit.rewritten")));
    for (const QString &point : points) {
        // Cleared before the state is rebuilt, because the saves that prepare it pass through the
        // same points and would fail themselves.
        WriteTransaction::SetFaultHook(nullptr);
        resetDatabase();
        SetUp();
        contractTerms(false);
        add(0, ServiceA, 180);
        add(0, 942, 10);
        add(1, ServiceB, 90);
        // The invoices must come out the same each time, or the comparison after the failed delete
        // would mean nothing.
        ASSERT_EQ(snapshot(), before);
        WriteTransaction::SetFaultHook([point](const QString &p) { return p == point; });
        EXPECT_FALSE(del()) << "failing at " << point.toStdString();
        EXPECT_EQ(snapshot(), before) << "failing at " << point.toStdString();
    }
}

TEST_F(CompanyVisitSaves, LinesAreEnteredNeverChangedAndOnlyTodaysDeleted)
{
    contractTerms(false);
    add(0, ServiceA, 180);
    // Even a change of quantity alone is refused on a company line; the way to correct one is to
    // delete it and enter it anew.
    LineChange more = change(LineChange::Update, CompanyBill, 1, 1);
    more.line.qty = 2;
    EXPECT_EQ(saves().SaveInvoice(saved(1, {more}, CompanyBill)).refusal, MoneyRefusal::CompanyLineFixed);

    InvoiceSaveRequest r = newCompany();
    // A service without terms in the contract class has no share to work out, so the whole invoice
    // is refused with a message for the user.
    r.lines = {service(943, 50)};
    const InvoiceSaveAnswer noTerms = saves().SaveInvoice(r);
    EXPECT_EQ(noTerms.refusal, MoneyRefusal::NoServiceTerms);
    EXPECT_EQ(noTerms.message.toStdString(), "This service has no terms under the patient's contract class.");

    // Moves the invoice to yesterday directly in the table. The delete refused here is the kind
    // the other tests make on today's invoices without trouble.
    exec("Update Bills_a Set Bill_date = ? Where Bill_id = 1",
         {QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")).toInt()});
    const auto before = snapshot();
    EXPECT_EQ(saves().SaveInvoice(saved(1, {change(LineChange::Delete, CompanyBill, 1, 1)}, CompanyBill)).refusal,
              MoneyRefusal::EarlierDayLine);
    EXPECT_EQ(snapshot(), before);
}

// A clinic that switches its calendar keeps its covers: the year of a cover
// is the year of the visit's date in its own calendar taken as real days, so
// the yearly cover of 300 used in Gregorian November (144 twice) leaves 12 to
// the Hijri visits of the next weeks (1448 began in June 2026), then nothing,
// and nothing to December back in Gregorian; and the invoices of one real day
// are one visit whichever adjustment dated them.
TEST_F(CompanyVisitSaves, TheYearlyCoverIsUsedOnceAcrossASwitchOfCalendar)
{
    // The bear of 50 is only a maximum here, so no complement is added and the company's shares
    // stand alone.
    contractTerms(true);
    exec("Update Contract_Classes Set Year_Coverage = 300 Where Contract_id = 3");
    // Replaces both calendar settings together: 146 says whether the Hijri calendar is used and
    // 147 holds its adjustment in days. Deleting first avoids a second row for either.
    const auto workIn = [this](bool hijri, int adjust) {
        exec("Delete From Settings Where Setting_id In (146, 147)");
        exec(QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                            "(146, 'UseHijri', '%1', 0, 0), (147, 'iHijriAdjust', '%2', 0, 0)")
                 .arg(hijri ? QStringLiteral("True") : QStringLiteral("False"))
                 .arg(adjust));
    };
    // A visit on a Gregorian day, dated as the working calendar writes it.
    const auto visit = [&](int gregorian, bool hijri, int adjust) {
        setToday(gregorian);
        workIn(hijri, adjust);
        InvoiceSaveRequest r = newCompany();
        // The Gregorian date becomes a day number first and is then written in the working
        // calendar, so the same real day can be stored as different dates while remaining the same
        // day.
        const long long day = QDate(gregorian / 10000, gregorian / 100 % 100, gregorian % 100).toJulianDay();
        r.header.billDate = days::DateOf(day, hijri, adjust);
        r.header.iAdjust = adjust;
        r.lines = {service(ServiceA, 180)};
        return save(r);
    };
    EXPECT_EQ(visit(20261110, false, 0).coDisc, Currency(144));
    EXPECT_EQ(visit(20261117, false, 0).coDisc, Currency(144));
    // 300 less twice 144 leaves 12, although this visit's stored year is a Hijri one. A cover
    // counted by the stored year would have begun anew and paid 144.
    EXPECT_EQ(visit(20261124, true, 0).coDisc, Currency(12));
    EXPECT_EQ(visit(20261201, true, 1).coDisc, Currency());
    EXPECT_EQ(visit(20261208, false, 0).coDisc, Currency());
    EXPECT_EQ(money(value("Select Sum(Co_disc) From Bills_a Where Bill_type = 2 And Deleted = 0")), Currency(300));

    // 24 November again, under adjustment 1, with a visit cover of 100 and
    // no yearly one: the same visit as invoice 3, so the two share the 100.
    exec("Update Contract_Classes Set Year_Coverage = -1, Day_Coverage = 100 Where Contract_id = 3");
    // Invoices 3 and 6 carry different stored dates for one real day. Saving the sixth writes the
    // third again: it had 12 under the yearly cover and now gets the whole 100.
    EXPECT_EQ(visit(20261124, true, 1).billId, 6);
    EXPECT_EQ(money(value("Select Sum(Co_disc) From Bills_a Where Bill_type = 2 And Bill_id In (3, 6)")),
              Currency(100));
    EXPECT_EQ(money(value("Select Co_disc From Bills_a Where Bill_type = 2 And Bill_id = 6")), Currency())
        << "the cover went to the day's first line";
}

// Voiding one invoice of a visit writes the rest of it again, as closing does:
// whichever invoice goes, the visit still costs the patient its bear of 50.
TEST_F(CompanyVisitSaves, VoidingAnInvoiceWritesTheRestOfItsVisitAgain)
{
    const struct
    {
        const char *what;
        int voided, kept;
    } cases[] = {
        {"the invoice holding the complement", 2, 1},
        {"the other one", 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        resetDatabase();
        SetUp();
        contractTerms(false);
        // A cost of 100 less the 10 % gives the price of 90. Two such services leave the patient
        // 36, so the complement is 14 and lies on invoice 2, the last one saved.
        exec("Update Proc_b Set Cost = 100 Where Proc_id In (940, 942)"); // 90 each under the contract
        add(0, ServiceA, 90); // the patient bears 18 of each
        add(0, 942, 90);
        ASSERT_EQ(value("Select Bill_id From Bills_b Where Proc_id = -1").toInt(), 2) << "a complement of 14";
        const InvoiceVoidAnswer a = saves().VoidInvoice({CompanyBill, c.voided});
        ASSERT_TRUE(a.ok()) << a.message.toStdString();
        // The complement is looked for on the kept invoice by number. In the first case it has to
        // move there, as the invoice that held it is the one voided.
        EXPECT_EQ(value("Select Bill_id From Bills_b Where Proc_id = -1 And Bill_id = ?", {c.kept}).toInt(), c.kept);
        // One service of 90 remains with 18 for the patient, so 32 is needed to reach 50.
        EXPECT_EQ(money(value("Select Unit_price From Bills_b Where Proc_id = -1 And Bill_id = ?", {c.kept})),
                  Currency(32));
        // visitNet leaves voided headers out, so this is the kept invoice by itself: 18 + 32.
        EXPECT_EQ(visitNet(), Currency(50));
        EXPECT_EQ(monthDebits(), Currency(50));
        EXPECT_EQ(patientDebits(), Currency(50));
        expectLedgersAsRebuilt();
    }
}

TEST_F(CompanyVisitSaves, FirstPaymentUpToTheBearAndTheCloseRule)
{
    contractTerms(false);
    InvoiceSaveRequest r = newCompany();
    r.lines = {service(ServiceA, 180)};
    r.payDate = today();
    // The limit is what the patient owes once the visit is shared out, 36 + 14 = 50. One more is
    // refused, and as the accepted save then gets receipt 1, the refused one used up no number.
    r.firstPayment = 51;
    EXPECT_EQ(saves().SaveInvoice(r).refusal, MoneyRefusal::AmountTooHigh);
    r.firstPayment = 50;
    const InvoiceSaveAnswer a = save(r);
    EXPECT_EQ(a.receiptId, 1);
    EXPECT_EQ(value("Select Trans_type From Vouchers Where Trans_id = 1").toInt(), 0);
    EXPECT_EQ(money(value("Select Trans_credits From Cust_ledger Where Cust_id = 1001")), Currency(50));
    EXPECT_EQ(money(value("Select Trans_debits From Cash_ledger")), Currency(50));

    // Emptied of its service, its complement goes with it; closing returns the 50.
    remove(1, 1);
    EXPECT_EQ(value("Select Count(*) From Bills_b").toInt(), 0);
    // The stamp is read after the delete, because that save changed the totals a stamp is compared
    // with. An emptied invoice that was paid is voided rather than removed, and a second voucher,
    // of type 1, gives the 50 back.
    const InvoiceCloseAnswer c = saves().CloseInvoice({CompanyBill, 1, stamp(CompanyBill, 1), today(), 1200, 0});
    ASSERT_TRUE(c.ok()) << c.message.toStdString();
    EXPECT_EQ(c.action, InvoiceCloseAnswer::Voided);
    EXPECT_EQ(money(value("Select Debits From Vouchers Where Trans_type = 1")), Currency(50));
    EXPECT_EQ(money(value("Select Amount From Bills_a Where Bill_id = 1")), Currency());
    expectLedgersAsRebuilt();

    // A never-paid last invoice without a voucher is removed.
    add(0, ServiceA, 180);
    // This invoice was never paid, so nothing refers to it and closing deletes its header, where
    // the paid one above stayed as voided.
    remove(2, 1);
    const InvoiceCloseAnswer removed = saves().CloseInvoice({CompanyBill, 2, stamp(CompanyBill, 2), today(), 0, 0});
    EXPECT_EQ(removed.action, InvoiceCloseAnswer::Removed);
    EXPECT_FALSE(value("Select 1 From Bills_a Where Bill_id = 2").isValid());
}

// Each client adds lines to its own invoice, but both invoices belong to one visit, so each save
// also rewrites what the other client's next save depends on.
TEST_F(CompanyVisitSaves, TwoClientsAddingToOneDayLoseNothing)
{
    contractTerms(false);
    add(0, ServiceA, 180);
    add(0, 942, 10);
    constexpr int Each = 5;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int client = 0; client < 2; ++client)
        threads.emplace_back([&, client] {
            // Each thread opens its own connection and its own MoneySaves. Problems go into the
            // atomic counter and are checked after the join, since an ASSERT here would end just
            // this thread's function.
            QString error;
            auto conn = sql::SqlConnection::open(file, &error);
            if (!conn) {
                // Counts all the saves this client will not make, so that a connection that fails
                // to open cannot pass unseen.
                failures += Each;
                return;
            }
            MoneySaves own(*conn, user);
            for (int i = 0; i < Each; ++i) {
                InvoiceSaveRequest r;
                r.header.billType = CompanyBill;
                r.header.billId = client + 1;
                r.header.custId = Patient;
                r.header.doctorId = 1;
                r.header.clinicId = 1;
                // The stamp as stored at the moment of the save.
                const auto v = conn->execute("Select Total_Cost, Co_disc, Amount From Bills_a Where Bill_type = 2 "
                                             "And Bill_id = ?",
                                             {client + 1})
                                   .rows.value(0);
                // Carries the totals read a moment ago. If the other client saves in between they
                // no longer match the header, and the save is refused instead of writing over that
                // work.
                r.original = InvoiceStamp{Patient, 1, 1, money(v.value(0)), money(v.value(1)), {}, money(v.value(2)), 0,
                                          false,   {}};
                r.lines = {service(ServiceB, 90)};
                InvoiceSaveAnswer a = own.SaveInvoice(r);
                if (a.refusal == MoneyRefusal::RecordChanged) { // the other client changed the visit: read again
                    // Takes the count back so that this line is tried again with a fresh stamp; a
                    // refusal of this kind is expected and is no failure.
                    --i;
                    continue;
                }
                if (!a.ok())
                    ++failures;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(value("Select Count(*) From Bills_b Where Proc_id = 941").toInt(), 2 * Each);
    // The first line leaves the patient 36 and the ten lines of 90 would add 18 each, yet the
    // visit stays at 50 and the company bears the rest.
    EXPECT_EQ(visitNet(), Currency(50));
    EXPECT_EQ(monthDebits(), Currency(50));
    expectLedgersAsRebuilt();
}

// The company periodic invoices: the visit's rules with the sessions of
// every line, in the same transaction.
class CompanyPeriodicSaves : public CompanyVisitSaves
{
protected:
    // Today and the days after it.
    static int day(int k) { return QDate::currentDate().addDays(k).toString(QStringLiteral("yyyyMMdd")).toInt(); }
    // A periodic line of `qty` sessions planned from today, on a new
    // periodic invoice (`bill` 0) or on `bill`.
    InvoiceSaveRequest periodicRequest(int bill, int proc, Currency price, int qty)
    {
        const LineChange line = insert(proc, price, qty, {}, 0);
        // For a saved invoice the header and stamp come from saved(), called without lines; the
        // new line is set below for both cases.
        InvoiceSaveRequest r = bill == 0 ? newCompany() : saved(bill, {}, CompanyBill);
        r.header.isPeriodic = true;
        r.lines = {line};
        return r;
    }
    InvoiceSaveAnswer addPeriodic(int bill, int proc, Currency price, int qty)
    {
        return save(periodicRequest(bill, proc, price, qty));
    }
    // The sessions of a line: Row_id, Bill_date, Status, Proc_id.
    QVector<QVector<QVariant>> sessionsOf(int bill, int row)
    {
        return exec("Select Row_id, Bill_date, Status, Proc_id From Bills_C Where Bill_type = 2 And Bill_id = ? And "
                    "Proc_Row_id = ? Order By Row_id",
                    {bill, row})
            .rows;
    }
    // Binds a list with this one screen key, so the user's rights are exactly the four given here.
    void grant(bool open, bool add, bool edit, bool del)
    {
        TzSecUsersFormPreviliges p;
        p.ScreenKey = QStringLiteral("Edit_InsurPeriodic_Invoice");
        p.CanOperate = open;
        p.CanAdd = add;
        p.CanEdit = edit;
        p.CanDel = del;
        UserRights::BindValues(&user, 0, UserPrivilegeList{p});
    }
};

struct ComplementCase
{
    bool isMaxDayBear;
    int qty;
    const char *totalCost, *coDisc, *complement, *patientDay;
};

TEST_F(CompanyPeriodicSaves, ALineIsSavedWithItsSessionsAndTheComplementWhateverTheClassFlag)
{
    // 60 × 3: the patient bears 20 % (36), the company 144; 60 × 1: 12 and
    // 48. A periodic invoice tops the visit up to its bear of 50 whether
    // that is what a visit costs or only a maximum: a complement of 14 or
    // 38, with its one session.
    const ComplementCase cases[] = {
        {false, 3, "194", "144", "14", "50"},
        {true, 3, "194", "144", "14", "50"},
        {true, 1, "98", "48", "38", "50"},
    };
    // The patient bears 36 of 60 × 3 and 12 of 60 × 1, so the complement is 14 or 38 and the
    // totals are 180 + 14 = 194 and 60 + 38 = 98.
    for (const ComplementCase &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.isMaxDayBear ? "a maximum, " : "what a visit costs, ") << c.qty);
        resetDatabase();
        SetUp();
        contractTerms(c.isMaxDayBear);
        const InvoiceSaveAnswer a = addPeriodic(0, ServiceA, 60, c.qty);
        EXPECT_EQ(a.totalCost, m(c.totalCost));
        EXPECT_EQ(a.coDisc, m(c.coDisc));
        EXPECT_EQ(value("Select IsPeriodic From Bills_a Where Bill_type = 2").toInt(), 1);
        QVector<QVector<QVariant>> planned;
        // Sessions are numbered from 1 and planned one a day: three of them fall on today,
        // tomorrow and the day after.
        for (int k = 1; k <= c.qty; ++k)
            planned.push_back({k, day(k - 1), SessionPlanned, ServiceA});
        EXPECT_EQ(sessionsOf(a.billId, 1), planned);
        EXPECT_EQ(value("Select Count(*) From Bills_b Where Proc_id = -1").toInt(), 1);
        EXPECT_EQ(money(value("Select Unit_price From Bills_b Where Proc_id = -1")), m(c.complement));
        EXPECT_EQ(sessionsOf(a.billId, 2), (QVector<QVector<QVariant>>{{1, today(), SessionPlanned, -1}}))
            << "the complement has its one session";
        EXPECT_EQ(line(a.billId, 1, "Discount"), Currency(10)) << "the terms went onto the line";
        EXPECT_EQ(monthDebits(), m(c.patientDay));
        expectLedgersAsRebuilt();
    }
}

TEST_F(CompanyPeriodicSaves, AnOrdinaryInvoiceOfTheVisitKeepsThePeriodicComplement)
{
    // A maximum of 50: an ordinary company invoice alone leaves the patient
    // 2 of a service of 10; a periodic one of 60 (12) in the same visit tops
    // the visit up (36), and a line saved on the ordinary one later keeps it
    // so (34, moved to the invoice saved).
    contractTerms(true);
    const int ordinary = add(0, 942, 10).billId;
    EXPECT_EQ(value("Select Count(*) From Bills_b Where Proc_id = -1").toInt(), 0);
    EXPECT_EQ(monthDebits(), m("2"));
    // The ordinary line leaves 2 and the periodic one 12, so 36 is needed to reach 50. The
    // periodic invoice brings in the complement that the maximum alone did not ask for.
    const int periodic = addPeriodic(0, ServiceB, 60, 1).billId;
    EXPECT_EQ(money(value("Select Unit_price From Bills_b Where Proc_id = -1")), Currency(36));
    EXPECT_EQ(monthDebits(), m("50"));
    add(ordinary, 942, 10);
    EXPECT_EQ(value("Select Count(*) From Bills_b Where Proc_id = -1").toInt(), 1);
    // 2 + 2 + 12 = 16 leaves 34. The save was of the ordinary invoice, yet the complement stays,
    // because a periodic invoice is still part of the visit.
    EXPECT_EQ(money(value("Select Unit_price From Bills_b Where Proc_id = -1 And Bill_id = ?", {ordinary})),
              Currency(34));
    EXPECT_TRUE(sessionsOf(periodic, 2).isEmpty()) << "the moved complement took its session";
    EXPECT_EQ(monthDebits(), m("50"));
    expectLedgersAsRebuilt();
}

TEST_F(CompanyPeriodicSaves, ADeletedLineTakesItsSessionsAndTheDayKeepsEveryOtherColumn)
{
    contractTerms(false);
    add(0, ServiceB, 90); // invoice 1: 90 (72), complement 32
    // 60 × 3 adds 36 to the 18 of invoice 1. That is 54, over the bear of 50, so the complement of
    // 32 is dropped and this line is row 1 of invoice 2.
    const int bill = addPeriodic(0, ServiceA, 60, 3).billId; // invoice 2: 180 (144); the complement goes
    ASSERT_EQ(bill, 2);
    addPeriodic(bill, 942, 5, 2); // a second periodic line of 10 (8)
    ASSERT_EQ(sessionsOf(bill, 2).size(), 2);
    // Columns a rebuild must keep, set as other screens would.
    exec("Update Bills_b Set Approval_id = 'AP-7', Cur_Proc_Cost = 200, Followup_done = 0, Completed_Num = 1, "
         "IsCompleted = 1, Doctor_id = 6, Clinic_id = 5, Duty_type = 1, Followup_date = 20991231 Where Proc_id > 0");
    const auto keptBefore = keptColumns();
    const auto otherSessions = sessionsOf(bill, 2);

    const auto before = snapshot();
    // Marks one of the three sessions as completed, which is enough to hold the whole line. It is
    // set directly in the table and put back to 0 below, so the snapshot can show that the refused
    // delete changed nothing else.
    exec("Update Bills_C Set Status = 2 Where Bill_type = 2 And Bill_id = 2 And Proc_Row_id = 1 And Row_id = 1");
    EXPECT_EQ(saves().SaveInvoice(saved(bill, {change(LineChange::Delete, CompanyBill, bill, 1)}, CompanyBill)).refusal,
              MoneyRefusal::CompletedSessions);
    exec("Update Bills_C Set Status = 0 Where Bill_type = 2");
    EXPECT_EQ(snapshot(), before) << "a line with a completed session stays";

    save(saved(bill, {change(LineChange::Delete, CompanyBill, bill, 1)}, CompanyBill));
    EXPECT_TRUE(sessionsOf(bill, 1).isEmpty()) << "the line took its sessions";
    // The remaining line keeps its row number 2, so its sessions still belong to it after row 1 is
    // gone.
    EXPECT_EQ(sessionsOf(bill, 2), otherSessions);
    auto keptAfter = keptColumns();
    auto expected = keptBefore;
    // Takes out the deleted line, by invoice and row in the second and third columns; the rest
    // must match in value and order.
    expected.removeIf(
        [&](const QVector<QVariant> &row) { return row.value(1).toInt() == bill && row.value(2).toInt() == 1; });
    EXPECT_EQ(keptAfter, expected) << "every other column of the day's lines as before";
    // Lines of 90 and 10 leave the patient 18 + 2 = 20, so a complement of 30 returns, together
    // with a session of its own.
    EXPECT_EQ(visitNet(), Currency(50));
    EXPECT_EQ(monthDebits(), Currency(50));
    const int complementBill = value("Select Bill_id From Bills_b Where Proc_id = -1").toInt();
    EXPECT_EQ(complementBill, bill) << "the complement follows the invoice edited";
    EXPECT_EQ(value("Select Count(*) From Bills_C Where Bill_type = 2 And Proc_id = -1").toInt(), 1);
    expectLedgersAsRebuilt();

    // The next day nothing of it is deleted.
    exec("Update Bills_a Set Bill_date = ? Where Bill_id = ?", {day(-1), bill});
    const auto yesterday = snapshot();
    EXPECT_EQ(saves().SaveInvoice(saved(bill, {change(LineChange::Delete, CompanyBill, bill, 2)}, CompanyBill)).refusal,
              MoneyRefusal::EarlierDayLine);
    EXPECT_EQ(snapshot(), yesterday);
}

// Deletes the one service of a periodic invoice and then closes it. Lines and sessions are kept in
// two tables, and both must end up empty.
TEST_F(CompanyPeriodicSaves, ClosingAnInvoiceOfOnlyTheComplementTakesItsSession)
{
    contractTerms(false);
    const int bill = addPeriodic(0, 942, 10, 1).billId;
    save(saved(bill, {change(LineChange::Delete, CompanyBill, bill, 1)}, CompanyBill));
    ASSERT_EQ(value("Select Count(*) From Bills_b Where Proc_id > 0").toInt(), 0);
    // The stamp is taken after the delete, as the totals have changed since the invoice was first
    // saved.
    const InvoiceCloseAnswer c = saves().CloseInvoice({CompanyBill, bill, stamp(CompanyBill, bill), today(), 0, 0});
    ASSERT_TRUE(c.ok()) << c.message.toStdString();
    EXPECT_EQ(value("Select Count(*) From Bills_b").toInt(), 0);
    EXPECT_EQ(value("Select Count(*) From Bills_C").toInt(), 0);
    expectLedgersAsRebuilt();
}

TEST_F(CompanyPeriodicSaves, AFailureInASaveOrARebuildChangesNothing)
{
    // Each scenario has a name, a function that builds the state and a function for the save to be
    // failed. Building is separate because the state has to be made afresh for each point of
    // failure.
    const FailureScenario scenarios[] = {
        {"a periodic line with its sessions and the complement", [&] { contractTerms(false); },
         [&] { return saves().SaveInvoice(periodicRequest(0, ServiceA, 60, 3)).ok(); }},
        {"a periodic line deleted with its sessions and the day rebuilt",
         [&] {
             contractTerms(false);
             add(0, ServiceB, 90);
             addPeriodic(0, ServiceA, 60, 3);
             addPeriodic(2, 942, 5, 2);
         },
         [&] {
             return saves().SaveInvoice(saved(2, {change(LineChange::Delete, CompanyBill, 2, 1)}, CompanyBill)).ok();
         }},
    };
    for (const FailureScenario &s : scenarios) {
        const QStringList points = expectNothingHalfDone(s);
        // Shows that the save did reach the rewriting of the visit, so a failure there was among
        // those tried.
        EXPECT_TRUE(points.contains(QStringLiteral("CompanyVisit.rewritten"))) << s.what;
    }
}

struct RightCase
{
    const char *what;
    bool add, edit, del;
    int action; // 0 a new invoice, 1 a line on a saved one, 2 a line deleted, 3 a session completed
};

TEST_F(CompanyPeriodicSaves, EachChangeNeedsItsRightOfTheScreenKey)
{
    // Each case withholds one right and grants the other two, so a refusal can come from the
    // missing one alone.
    const RightCase cases[] = {
        {"a new invoice without Add", false, true, true, 0},
        {"a line without Edit", true, false, true, 1},
        {"a delete without Delete", true, true, false, 2},
        {"a session without Edit", true, false, true, 3},
    };
    for (const RightCase &c : cases) {
        SCOPED_TRACE(c.what);
        resetDatabase();
        SetUp();
        contractTerms(true);
        // Saved before grant() narrows the rights, since a user without Add could not make the
        // invoice the other cases work on.
        const int bill = addPeriodic(0, ServiceA, 60, 1).billId;
        grant(true, c.add, c.edit, c.del);
        const auto before = snapshot();
        MoneyRefusal refusal = MoneyRefusal::None;
        switch (c.action) {
        case 0:
            refusal = saves().SaveInvoice(periodicRequest(0, ServiceB, 90, 1)).refusal;
            break;
        case 1:
            refusal = saves().SaveInvoice(periodicRequest(bill, ServiceB, 90, 1)).refusal;
            break;
        case 2:
            refusal = saves()
                          .SaveInvoice(saved(bill, {change(LineChange::Delete, CompanyBill, bill, 1)}, CompanyBill))
                          .refusal;
            break;
        default:
            // Completing a session is a change to a saved invoice, so it needs Edit; the screen
            // key to check it against comes with the request.
            refusal = saves()
                          .CompleteSession(
                              {CompanyBill, bill, 1, 1, today(), 1015, QStringLiteral("Edit_InsurPeriodic_Invoice")})
                          .refusal;
            break;
        }
        EXPECT_EQ(refusal, MoneyRefusal::NoPermission);
        // The rights are checked before anything is written, or at least nothing of a refused
        // change stays behind.
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
