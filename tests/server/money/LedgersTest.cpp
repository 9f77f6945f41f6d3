// The patient and cash ledgers on a database made by the creation batch:
// postings with carry forward, the cash floor, voucher deletion, the cash
// questions and the rebuild.
#include "server/money/Ledgers.h"

#include "domain/dates/RealDays.h"
#include "platform/base/ProgramHome.h"
#include "platform/sql/SqlConnection.h"
#include "server/database/CreateNewDatabase.h"
#include "tests/support/TestSupport.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QElapsedTimer>
#include <atomic>
#include <future>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Holds one ledger month in the order custRow and cashRow select their columns, because expected
// rows are written as bare lists: start, movement and end, debits before credits. A balance stands
// on one side. In {0, 150, 100, 0, 0, 50} a credit of 150 is brought forward, 100 is debited, and
// a credit of 50 remains.
struct Row
{
    Currency startD, startC, transD, transC, endD, endC;
    // Compares all six amounts, so an expectation on a month also fails when the end is right but
    // the start or the movement is not.
    bool operator==(const Row &) const = default;
};

// GoogleTest finds this operator through the argument's type and prints both rows of a failed
// comparison with it; without it the failure would show raw bytes.
std::ostream &operator<<(std::ostream &os, const Row &r)
{
    return os << "start(" << r.startD.toPlainString().toStdString() << "," << r.startC.toPlainString().toStdString()
              << ") trans(" << r.transD.toPlainString().toStdString() << "," << r.transC.toPlainString().toStdString()
              << ") end(" << r.endD.toPlainString().toStdString() << "," << r.endC.toPlainString().toStdString() << ")";
}

// Takes a cell that already holds a Currency as it is and passes any other through its integer
// value. A null cell has the integer value 0, so it can't be told from a stored nothing here; a
// test that cares about null has to ask before calling this.
Currency money(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::fromUnits(v.toLongLong());
}

// Creates the database once for the suite and shares it through static members, while the rows are
// cleared before each test. A test may therefore count on empty ledgers and patients 1 and 2, but
// not on anything another test wrote.
class LedgersTest : public ::testing::Test
{
protected:
    // The program home is set before the database is created. The outcome is stored rather than
    // asserted here, so that SetUp can fail each test with the creation's own message.
    static void SetUpTestSuite()
    {
        home = new testsupport::TempHome;
        ProgramHome::set(home->path(), QStringLiteral("HalvoranSvr"));
        conn = new TvelAdoConnection;
        NewDatabaseFields f;
        f.databaseName = QStringLiteral("LedgerDB");
        f.adminGroup = QStringLiteral("Administrators");
        f.userName = QStringLiteral("Admin");
        f.password = f.confirmation = QStringLiteral("s3cret");
        QString error;
        created = CreateNewDatabase(*conn, f, home->path(), &error);
        createError = error;
    }
    // Undoes the setup in reverse: the connection goes before the temporary home whose path was
    // given to the database creation.
    static void TearDownTestSuite()
    {
        delete conn;
        delete home;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs its statements
    // against a database that was not created.
    void SetUp() override
    {
        ASSERT_TRUE(created) << createError.toStdString();
        // The table name is put into the text because a statement parameter can stand for a value
        // but not for a table.
        for (const char *t : {"Cust_ledger", "Cash_ledger", "Vouchers", "Bills_a", "Customers"})
            exec(QStringLiteral("Delete From %1").arg(QLatin1String(t)));
        // Debits and Credits are left out, so a patient nothing was posted to shows whatever the
        // schema gives new rows; the tests expect that to read as zero in totals().
        for (int id : {1, 2})
            exec(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id) Values (?, 1, ?)"), {id, id});
    }

    static sql::SqlConnection &db() { return *conn->Connection(); }
    // Uses EXPECT because GoogleTest's ASSERT macros can't stand in a function that returns a
    // value. A failed statement is recorded with its text and the result still goes back to the
    // caller, so code that indexes rows[0] directly relies on a row being there.
    static sql::SqlResult exec(const QString &tsql, const QVariantList &params = {})
    {
        sql::SqlResult r = db().execute(tsql, params);
        EXPECT_TRUE(r.ok) << tsql.toStdString() << ": " << r.error.toStdString();
        return r;
    }
    // The select list must keep the order of Row's members, since row() copies the cells by
    // position.
    static Row custRow(int cust, int year, int month)
    {
        return row(
            exec(QStringLiteral("Select Start_debits, Start_credits, Trans_debits, Trans_credits, End_debits, "
                                "End_credits From Cust_ledger Where Cust_id = ? And Year_id = ? And Month_id = ?"),
                 {cust, year, month}));
    }
    static Row cashRow(int year, int month)
    {
        return row(exec(QStringLiteral("Select Start_debits, Start_credits, Trans_debits, Trans_credits, End_debits, "
                                       "End_credits From Cash_ledger Where Year_id = ? And Month_id = ?"),
                        {year, month}));
    }
    // Turns a missing month into six times -1, which differs from a month that holds zeros.
    // Calling row({}) passes an empty result and yields the same marker, so comparing with it
    // states that the month has no row at all.
    static Row row(const sql::SqlResult &r)
    {
        if (r.rows.isEmpty())
            return Row{Currency(-1), Currency(-1), Currency(-1), Currency(-1), Currency(-1), Currency(-1)};
        const auto &v = r.rows[0];
        return {money(v[0]), money(v[1]), money(v[2]), money(v[3]), money(v[4]), money(v[5])};
    }
    // Reads the running totals kept on the patient, not the ledger months. The value() calls give
    // empty cells for a patient who is not there, and those come out as zero.
    static std::pair<Currency, Currency> totals(int cust)
    {
        const sql::SqlResult r =
            exec(QStringLiteral("Select Debits, Credits From Customers Where Cust_id = ?"), {cust});
        return {money(r.rows.value(0).value(0)), money(r.rows.value(0).value(1))};
    }
    // A failed query also counts 0, but exec() has already recorded a failure by then.
    static int count(const QString &table)
    {
        return exec("Select Count(*) From " + table).rows.value(0).value(0).toInt();
    }
    // Writes the voucher row alone and posts nothing to either ledger; a test that needs both must
    // also call the posting methods. The types used in these tests are 0 for a collection, 1 for
    // an outlay or refund, 2 for an adjustment, 3 for a deposit and 4 for a draw. A payMethod of 0
    // is cash and 1 a cheque. The invoice type is fixed at 1.
    static void voucher(int type, int id, int date, int cust, int debits, int credits, int payMethod = 0,
                        int billId = 0, int adjust = 0)
    {
        exec(QStringLiteral(
                 "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits, "
                 "Pay_method, Bill_type, Bill_id, Deleted, iAdjust) Values (?, ?, ?, ?, ?, ?, ?, 1, ?, 0, ?)"),
             {type, id, date, cust, debits, credits, payMethod, billId, adjust});
    }
    // Takes whole rows of both ledgers in a fixed order, so two snapshots can be compared directly
    // and a row too many, a row missing or any differing column makes them unequal.
    static QVector<QVector<QVariant>> ledgerRows()
    {
        return exec(QStringLiteral("Select * From Cust_ledger Order By Cust_id, Year_id, Month_id")).rows
               + exec(QStringLiteral("Select * From Cash_ledger Order By Year_id, Month_id")).rows;
    }

    static inline testsupport::TempHome *home = nullptr;
    static inline TvelAdoConnection *conn = nullptr;
    static inline bool created = false;
    static inline QString createError;
    // Not static: GoogleTest builds a new fixture for each test, so an error text left by one test
    // does not reach the next. It works on the same connection as exec(), which lets the tests
    // read back what it wrote.
    Ledgers ledgers{*conn->Connection()};
};

// Each step posts to patient 1 and states the months and totals that follow.
struct PostingStep
{
    const char *what;
    int date;
    int debits, credits;
    // Year, month and the row expected there once the step is posted. Later months are listed too
    // when the step has to change what they bring forward.
    std::vector<std::tuple<int, int, Row>> months;
    // Debits and credits expected on the patient. One of the two is zero because the totals are
    // netted, like the end of a month.
    std::pair<int, int> patientTotals;
};

TEST_F(LedgersTest, PatientPostingsCarryForwardIntoLaterMonths)
{
    // The steps build on each other and are posted out of date order on purpose. January's credit
    // of 150 becomes March's start, so March ends at 150 - 100 = 50 credit. February then slips in
    // between: it starts at 150, ends at 120, and March must be carried again, from 120 to 20.
    const std::vector<PostingStep> steps = {
        {"100 debit in March", 20240315, 100, 0, {{2024, 3, {0, 0, 100, 0, 100, 0}}}, {100, 0}},
        {"150 credit in January",
         20240110,
         0,
         150,
         {{2024, 1, {0, 0, 0, 150, 0, 150}}, {2024, 3, {0, 150, 100, 0, 0, 50}}},
         {0, 50}},
        {"30 debit in February starts from January",
         20240201,
         30,
         0,
         {{2024, 2, {0, 150, 30, 0, 0, 120}}, {2024, 3, {0, 120, 100, 0, 0, 20}}},
         {0, 20}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(ledgers.UpdateCustLedger(1, s.date, s.debits, s.credits)) << ledgers.error().toStdString();
        for (const auto &[y, m, expected] : s.months)
            EXPECT_EQ(custRow(1, y, m), expected) << y << "/" << m;
        EXPECT_EQ(totals(1), std::make_pair(Currency(s.patientTotals.first), Currency(s.patientTotals.second)));
    }
    // A balance is debits less credits, so a credit of 20 reads as -20. Year and month 0 ask for
    // the current balance, while a year with month 0 names no ledger month and gives zero.
    EXPECT_EQ(ledgers.CustBalance(1, 2024, 3), Currency(-20));
    EXPECT_EQ(ledgers.CustBalance(1, 0, 0), Currency(-20));
    EXPECT_EQ(ledgers.CustBalance(1, 2024, 0), Currency());
    // The date only picks the month: the 5th of January already shows the credit posted on the
    // 10th, because the balance is the month's end.
    EXPECT_EQ(ledgers.CustBalancef(1, 20240105), Currency(-150));
    EXPECT_EQ(totals(2), std::make_pair(Currency(), Currency())) << "another patient is untouched";
}

TEST_F(LedgersTest, OldValuesPostToTheOldPatientAndRefreshBothPatients)
{
    // Gives patient 1 the movement that the next call has to take back.
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 20240301, 100, 0));
    // The invoice moved from patient 1 to patient 2: reverse it on the old one, post it on the new one.
    ASSERT_TRUE(ledgers.UpdateCustLedgerF(2, 20240301, -100, 0, true, 20240301, 1));
    // Checked before the second posting: the call named patient 2, yet the -100 had to land on
    // patient 1, the old patient passed last. Had it gone to patient 2, patient 1 would still show
    // 100.
    EXPECT_EQ(totals(1), std::make_pair(Currency(), Currency()));
    // With the flag false the old date and old patient play no part, so zeros are passed and the
    // amount goes to patient 2.
    ASSERT_TRUE(ledgers.UpdateCustLedgerF(2, 20240301, 100, 0, false, 0, 0));
    EXPECT_EQ(totals(2), std::make_pair(Currency(100), Currency()));
    EXPECT_EQ(custRow(1, 2024, 3), row({})) << "nothing moved in March: no row";
}

TEST_F(LedgersTest, CashMonthBelowZeroIsRefusedAndChangesNothing)
{
    // In the cash ledger debits are money coming in and credits are money going out, the reverse
    // of the columns of a voucher.
    struct Case
    {
        const char *what;
        int date, debits, credits;
        bool accepted;
    };
    // The order matters, as each case meets the cash the accepted ones left. The first draw would
    // end March at 500 - 600 = -100. The January draw has nothing before it and would end at -600,
    // although the cash came in later. The last leaves 500 - 200 = 300.
    const Case cases[] = {
        {"deposit 500 in March", 20240310, 500, 0, true},
        {"draw 600 in March would end below zero", 20240320, 0, 600, false},
        {"draw 600 in January with nothing brought forward", 20240105, 0, 600, false},
        {"draw 200 in March", 20240320, 0, 200, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ledgers.UpdateCashLedger(c.date, c.debits, c.credits), c.accepted);
        // A false result alone doesn't tell a refusal from a failed statement; an empty error text
        // does.
        EXPECT_TRUE(ledgers.error().isEmpty()) << "a refusal is no database error";
    }
    EXPECT_EQ(count("Cash_ledger"), 1) << "the refused January row was not kept";
    EXPECT_EQ(cashRow(2024, 3), (Row{0, 0, 500, 200, 300, 0}));
    EXPECT_EQ(ledgers.CashAmount(), Currency(300));
    // The flag makes the old date count, as it does for patients. March could bear another 100 out
    // of its 300, but January would end at -100, so the answer must be a refusal.
    EXPECT_FALSE(ledgers.UpdateCashLedgerF(20240320, 0, 100, true, 20240101)) << "the old date's month is checked";
}

TEST_F(LedgersTest, CashAmountDateCountsCashVouchersNotDeletedUpToTheDay)
{
    // No cash posting is made in this test, so Cash_ledger is empty and the answers have to come
    // from the vouchers themselves. The running cash is 100, then 150 after the deposit, 120 after
    // the outlay, 100 after the draw and 1100 on the 5th.
    voucher(0, 1, 20240301, 1, 0, 100); // collected in cash
    voucher(3, 2, 20240302, 0, 0, 50); // deposit
    voucher(1, 3, 20240303, 1, 30, 0); // outlay
    voucher(4, 4, 20240304, 0, 20, 0); // draw
    voucher(0, 5, 20240302, 1, 0, 70, 1); // by cheque: not cash
    voucher(2, 6, 20240302, 1, 0, 40); // adjustment: not cash
    voucher(0, 7, 20240305, 1, 0, 1000); // after the days asked
    // Inserted by hand because voucher() always writes Deleted as 0. If deleted vouchers counted,
    // the 1st of March would show 109 instead of 100.
    exec(QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Pay_method, Deleted) "
                        "Values (0, 8, 20240301, 9, 0, 1)"));
    // Starts one day before the first voucher, where the answer must be zero, and then asks each
    // day once so that a voucher counted a day early or late shows up.
    const std::pair<int, int> cases[] = {{20240229, 0},   {20240301, 100}, {20240302, 150},
                                         {20240303, 120}, {20240304, 100}, {20240305, 1100}};
    for (const auto &[date, amount] : cases)
        EXPECT_EQ(ledgers.CashAmountDate(date), Currency(amount)) << date;
}

TEST_F(LedgersTest, DeletingADepositReversesOnlyTheCashLedger)
{
    ASSERT_TRUE(ledgers.UpdateCashLedger(20240302, 500, 0));
    // The deposit carries a patient number on purpose: the type, not the presence of a patient,
    // must keep the deletion away from the patient ledger. Its credit of 500 matches the cash
    // debit of 500 posted above.
    voucher(3, 9, 20240302, 1, 0, 500);
    ASSERT_TRUE(ledgers.DeleteVoucher(3, 9)) << ledgers.error().toStdString();
    EXPECT_EQ(cashRow(2024, 3), row({})) << "nothing moved in March: no row";
    EXPECT_EQ(count("Cust_ledger"), 0);
    // Deletion marks the voucher and keeps its row.
    EXPECT_EQ(exec(QStringLiteral("Select Deleted From Vouchers Where Trans_id = 9")).rows[0][0].toBool(), true);
}

TEST_F(LedgersTest, DeletingAVoucherTwiceChangesNothingTheSecondTime)
{
    // An invoice of 300 with 100 already paid, so the deletion has a paid amount to take back as
    // well as two ledgers.
    exec(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Amount, Deleted) "
                        "Values (1, 7, 20240301, 1, 300, 100, 0)"));
    voucher(0, 1, 20240301, 1, 0, 100, 0, 7);
    // voucher() posts nothing, so these three calls put the ledgers in the state a saved invoice
    // and its cash payment leave: 300 owed, 100 credited to the patient and 100 in the cash.
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 20240301, 300, 0));
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 20240301, 0, 100));
    ASSERT_TRUE(ledgers.UpdateCashLedger(20240301, 100, 0));

    ASSERT_TRUE(ledgers.DeleteVoucher(0, 1)) << ledgers.error().toStdString();
    // Kept for the comparison after the second deletion. Reversing once leaves the patient owing
    // 300; reversing again would leave a movement of -100 in credits and drive the paid amount
    // below zero.
    const Row cust = custRow(1, 2024, 3), cash = cashRow(2024, 3);
    EXPECT_EQ(cust, (Row{0, 0, 300, 0, 300, 0}));
    EXPECT_EQ(cash, row({})) << "nothing moved in March: no row";
    EXPECT_EQ(money(exec(QStringLiteral("Select Amount From Bills_a Where Bill_id = 7")).rows[0][0]), Currency());

    // The second call must return false, not quietly succeed, and the checks below show that none
    // of the three places moved again.
    EXPECT_FALSE(ledgers.DeleteVoucher(0, 1));
    EXPECT_EQ(custRow(1, 2024, 3), cust);
    EXPECT_EQ(cashRow(2024, 3), cash);
    EXPECT_EQ(totals(1), std::make_pair(Currency(300), Currency()));
    EXPECT_EQ(money(exec(QStringLiteral("Select Amount From Bills_a Where Bill_id = 7")).rows[0][0]), Currency());
    EXPECT_FALSE(ledgers.DeleteVoucher(0, 99)) << "a missing voucher";
}

TEST_F(LedgersTest, DeletionRefusedByTheCashFloorLeavesEverythingAsItWas)
{
    voucher(0, 1, 20240301, 1, 0, 100);
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 20240301, 0, 100));
    ASSERT_TRUE(ledgers.UpdateCashLedger(20240301, 100, 0));
    ASSERT_TRUE(ledgers.UpdateCashLedger(20240302, 0, 60)); // cash spent: 40 left
    // Taking back the 100 collected would leave 40 - 100 = -60 in the cash. The refusal has to
    // undo the whole deletion, so both the patient's credit of 100 and the voucher's Deleted mark
    // are checked afterwards.
    EXPECT_FALSE(ledgers.DeleteVoucher(0, 1));
    EXPECT_EQ(custRow(1, 2024, 3), (Row{0, 0, 0, 100, 0, 100})) << "the patient reversal was undone";
    EXPECT_EQ(exec(QStringLiteral("Select Deleted From Vouchers Where Trans_id = 1")).rows[0][0].toBool(), false);
}

TEST_F(LedgersTest, RebuildGivesTheLedgersOfThePostingsAndChangesNothingTwice)
{
    // The first invoice charges patient 1 with 500 - 50 - 25 = 425 after both discounts. The third
    // is deleted, so its 999 must show up nowhere.
    exec(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Co_disc, Pat_disc, "
                        "Deleted) Values (1, 1, 20240310, 1, 500, 50, 25, 0), (1, 2, 20240115, 2, 80, 0, 0, 0), "
                        "(1, 3, 20240110, 1, 999, 0, 0, 1)"));
    // The second payment is a cheque: it credits the patient and counts as paid on the invoice,
    // but stays out of the cash. The deposit and the draw come before March and decide what March
    // brings forward: 1000 - 300 = 700.
    voucher(0, 1, 20240311, 1, 0, 200, 0, 1);
    voucher(0, 2, 20240411, 1, 0, 100, 1, 1);
    voucher(3, 3, 20240101, 0, 0, 1000);
    voucher(4, 4, 20240201, 0, 300, 0);
    // Collects the steps reported. Position 0 announces the two invoices that are not deleted, 1
    // and 2 are those invoices, 3 announces the four vouchers and 4 to 7 are the vouchers, which
    // makes eight.
    std::vector<QString> progress;
    ASSERT_TRUE(ledgers.RecalcCustLedger(0, [&](const QString &p) { progress.push_back(p); }))
        << ledgers.error().toStdString();
    ASSERT_EQ(progress.size(), 8u) << "a reset and one step per invoice, then per voucher";
    EXPECT_EQ(progress[0].toStdString(), "Reset:2");
    EXPECT_EQ(progress[3].toStdString(), "Reset:4");
    EXPECT_EQ(custRow(1, 2024, 3), (Row{0, 0, 425, 200, 225, 0}));
    EXPECT_EQ(custRow(1, 2024, 4), (Row{225, 0, 0, 100, 125, 0}));
    EXPECT_EQ(totals(1), std::make_pair(Currency(125), Currency()));
    EXPECT_EQ(totals(2), std::make_pair(Currency(80), Currency()));
    EXPECT_EQ(cashRow(2024, 3), (Row{700, 0, 200, 0, 900, 0}));
    EXPECT_EQ(cashRow(2024, 4), row({})) << "a cheque never reaches the cash ledger";
    // Paid by cash and cheque together: 200 + 100.
    EXPECT_EQ(money(exec(QStringLiteral("Select Amount From Bills_a Where Bill_id = 1")).rows[0][0]), Currency(300));

    // The rebuild must be repeatable: run on its own result, for one patient and then for all, it
    // may not add to what is there or leave a row behind.
    const auto snapshot = [&] {
        return exec(QStringLiteral("Select * From Cust_ledger Order By Cust_id, Year_id, Month_id")).rows
               + exec(QStringLiteral("Select * From Cash_ledger Order By Year_id, Month_id")).rows;
    };
    const auto before = snapshot();
    ASSERT_TRUE(ledgers.RecalcCustLedger(1));
    ASSERT_TRUE(ledgers.RecalcCustLedger(0));
    EXPECT_EQ(snapshot(), before);
}

// A month holds a row only while something moved in it: a posting that
// takes a month's movements back to nothing removes its row, a posting of
// nothing writes none, and the rebuild writes no row for invoices whose net
// is 0 (a class whose company pays everything).
TEST_F(LedgersTest, AMonthWhereNothingMovedHoldsNoRowInThePostingsAndTheRebuild)
{
    // January stays as the month to fall back on once March is emptied.
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 20240105, 40, 0));
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 20240310, 100, 0));
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 20240412, 0, 0));
    EXPECT_EQ(custRow(1, 2024, 4), row({})) << "a posting of nothing";
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 20240320, -100, 0));
    EXPECT_EQ(custRow(1, 2024, 3), row({})) << "March's movements back to nothing";
    EXPECT_EQ(totals(1), std::make_pair(Currency(40), Currency())) << "January is the latest month again";
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 20240515, 10, 0));
    EXPECT_EQ(custRow(1, 2024, 5), (Row{40, 0, 10, 0, 50, 0})) << "May brings January forward";
    // Taken after March was emptied, so the rebuild below has to leave March out as well; a row of
    // zeros on either side would make the snapshots differ.
    const auto posted = ledgerRows();

    // The tables behind those postings: invoices of 40 in January and 10 in
    // May, one in March whose net is 0 after its discount, and a company
    // invoice of patient 2 in June that the company pays whole.
    exec(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Co_disc, Pat_disc, "
                        "Deleted) Values (1, 1, 20240105, 1, 40, 0, 0, 0), (1, 2, 20240515, 1, 10, 0, 0, 0), "
                        "(2, 3, 20240610, 2, 180, 180, 0, 0), (1, 4, 20240310, 1, 100, 0, 100, 0)"));
    ASSERT_TRUE(ledgers.RecalcCustLedger(0)) << ledgers.error().toStdString();
    EXPECT_EQ(ledgerRows(), posted);
    EXPECT_EQ(custRow(2, 2024, 6), row({})) << "a net of 0 moves nothing";
    EXPECT_EQ(totals(2), std::make_pair(Currency(), Currency()));
}

TEST_F(LedgersTest, RebuildPostsEveryCashVoucherWhateverItsReadingOrder)
{
    // The rebuild reads a day's refund before its collection; the refund was
    // accepted when it was saved and stays in the cash ledger.
    voucher(0, 1, 20240311, 1, 0, 100, 0, 1);
    // Read first, the refund alone would put March at -40, which the cash floor refuses in a
    // single posting. The rebuild must still count both: 100 in, 40 out, 60 left. Both vouchers
    // have number 1, as a voucher is told apart by type and number together.
    voucher(1, 1, 20240311, 1, 40, 0, 0, 1);
    ASSERT_TRUE(ledgers.RecalcCustLedger(0)) << ledgers.error().toStdString();
    EXPECT_EQ(cashRow(2024, 3), (Row{0, 0, 100, 40, 60, 0}));
}

// 1 Rajab 1448 is 10 December 2026 and 1 Sha'ban 1448 is 9 January 2027
// (adjustment 0): the months of the two calendars interleave.
TEST_F(LedgersTest, HijriPostingsGoToTheirHijriMonthsInTheOrderOfTheirDays)
{
    // Hijri dates are written year, month, day like the Gregorian ones. The last step is posted
    // late into the earlier month: Rajab grows from 100 to 110, so Sha'ban must start at 110 and
    // end at 70 instead of 60.
    const std::vector<PostingStep> steps = {
        {"100 debit on 25 Rajab", 14480725, 100, 0, {{1448, 7, {0, 0, 100, 0, 100, 0}}}, {100, 0}},
        {"40 credit on 3 Sha'ban", 14480803, 0, 40, {{1448, 8, {100, 0, 0, 40, 60, 0}}}, {60, 0}},
        {"10 debit on 30 Rajab carries into Sha'ban",
         14480730,
         10,
         0,
         {{1448, 7, {0, 0, 110, 0, 110, 0}}, {1448, 8, {110, 0, 0, 40, 70, 0}}},
         {70, 0}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(ledgers.UpdateCustLedger(1, s.date, s.debits, s.credits)) << ledgers.error().toStdString();
        for (const auto &[y, m, expected] : s.months)
            EXPECT_EQ(custRow(1, y, m), expected) << y << "/" << m;
        EXPECT_EQ(totals(1), std::make_pair(Currency(s.patientTotals.first), Currency(s.patientTotals.second)));
    }
    EXPECT_EQ(count("Cust_ledger"), 2) << "nothing in December 1899";
    // Asked for the 1st of Sha'ban, the balance already holds the credit of the 3rd, since it is
    // the end of that month.
    EXPECT_EQ(ledgers.CustBalancef(1, 14480801), Currency(70));
    EXPECT_EQ(ledgers.CustBalance(1, 1448, 7), Currency(110));
}

TEST_F(LedgersTest, ASwitchToHijriKeepsTheGregorianHistory)
{
    // Months before the switch, then the switch on 12 December 2026 (3 Rajab 1448).
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 20261110, 100, 0));
    // Leaves patient 1 owing 100 - 50 = 50 and the cash at 50, both brought forward over the
    // change of calendar below.
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 20261205, 0, 50));
    ASSERT_TRUE(ledgers.UpdateCashLedger(20261205, 50, 0));
    const Row november{0, 0, 100, 0, 100, 0}, december{100, 0, 0, 50, 50, 0};

    // Year 1448 is a smaller number than 2026, so months ordered by their year number would put
    // Rajab first. Ordered by the days they start on, Rajab follows December 2026 and starts from
    // its 50.
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 14480705, 30, 0));
    ASSERT_TRUE(ledgers.UpdateCashLedger(14480705, 0, 20)) << "the cash of December is brought forward";
    EXPECT_EQ(custRow(1, 2026, 11), november);
    EXPECT_EQ(custRow(1, 2026, 12), december) << "December starts before Rajab: its balances stay";
    EXPECT_EQ(custRow(1, 1448, 7), (Row{50, 0, 30, 0, 80, 0}));
    EXPECT_EQ(cashRow(1448, 7), (Row{50, 0, 0, 20, 30, 0}));
    EXPECT_EQ(totals(1), std::make_pair(Currency(80), Currency()));
    EXPECT_EQ(ledgers.CashAmount(), Currency(30)) << "the latest month is Rajab, not December";
    EXPECT_FALSE(ledgers.UpdateCashLedger(14480803, 0, 31)) << "Sha'ban starts from Rajab's 30";

    // Sha'ban ends at zero but keeps its row, because a credit of 80 moved in it. A row goes when
    // the movements vanish, not when the balance does.
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 14480802, 0, 80));
    EXPECT_EQ(custRow(1, 1448, 8), (Row{80, 0, 0, 80, 0, 0}));
    // An invoice of November changed after the switch reaches every later month of both calendars.
    ASSERT_TRUE(ledgers.UpdateCustLedger(1, 20261120, 10, 0));
    // The extra 10 in November travels through all that follows: December ends at 110 - 50 = 60,
    // Rajab at 60 + 30 = 90 and Sha'ban at 90 - 80 = 10.
    EXPECT_EQ(custRow(1, 2026, 12), (Row{110, 0, 0, 50, 60, 0}));
    EXPECT_EQ(custRow(1, 1448, 7), (Row{60, 0, 30, 0, 90, 0}));
    EXPECT_EQ(custRow(1, 1448, 8), (Row{90, 0, 0, 80, 10, 0}));
    EXPECT_EQ(totals(1), std::make_pair(Currency(10), Currency()));
}

TEST_F(LedgersTest, RebuildOfBothCalendarsGivesTheRowsOfThePostings)
{
    // The test writes each invoice and voucher to its table and posts it too, so the ledgers made
    // by single postings can be compared with those the rebuild makes from the tables.
    struct Posting
    {
        int billId;
        int date;
        int total;
    };
    const Posting bills[] = {{1, 20261110, 100}, {2, 14480705, 30}, {3, 14480812, 45}};
    for (const Posting &b : bills) {
        exec(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Deleted) "
                            "Values (1, ?, ?, 1, ?, 0)"),
             {b.billId, b.date, b.total});
        ASSERT_TRUE(ledgers.UpdateCustLedger(1, b.date, b.total, 0));
    }
    // Lists the fields in the order voucher() needs them; bill 0 marks a deposit or draw that pays
    // no invoice.
    struct Paid
    {
        int type;
        int id;
        int date;
        int cust;
        int debits;
        int credits;
        int bill;
    };
    const Paid vouchers[] = {
        {0, 1, 20261205, 1, 0, 60, 1},  {3, 2, 20261206, 0, 0, 500, 0}, {0, 3, 14480729, 1, 0, 30, 2},
        {4, 4, 14480801, 0, 100, 0, 0}, {1, 5, 14480815, 1, 5, 0, 1},
    };
    for (const Paid &v : vouchers) {
        voucher(v.type, v.id, v.date, v.cust, v.debits, v.credits, 0, v.bill);
        // Deposits and draws, types 3 and 4, belong to no patient and touch the cash alone.
        if (v.type <= 2) {
            ASSERT_TRUE(ledgers.UpdateCustLedger(v.cust, v.date, v.debits, v.credits));
        }
        // Credits and debits change places: what a voucher credits to the patient is a debit of
        // the cash. All five vouchers are cash and none is an adjustment, so no condition is
        // needed.
        ASSERT_TRUE(ledgers.UpdateCashLedger(v.date, v.credits, v.debits));
    }
    const auto posted = ledgerRows();
    ASSERT_TRUE(ledgers.RecalcCustLedger(0)) << ledgers.error().toStdString();
    EXPECT_EQ(ledgerRows(), posted);
    // Patient 1 goes from 100 to 40 in December, to 40 + 30 - 30 = 40 in Rajab and to 40 + 45 + 5
    // = 90 in Sha'ban. The cash goes from 560 to 590 in Rajab, then down by 100 and 5 to 485.
    EXPECT_EQ(custRow(1, 2026, 12), (Row{100, 0, 0, 60, 40, 0}));
    EXPECT_EQ(custRow(1, 1448, 7), (Row{40, 0, 30, 30, 40, 0}));
    EXPECT_EQ(custRow(1, 1448, 8), (Row{40, 0, 50, 0, 90, 0}));
    EXPECT_EQ(totals(1), std::make_pair(Currency(90), Currency()));
    EXPECT_EQ(cashRow(2026, 12), (Row{0, 0, 560, 0, 560, 0}));
    EXPECT_EQ(cashRow(1448, 8), (Row{590, 0, 0, 105, 485, 0}));
}

// Many patients, months of both calendars, dates that name no day, credit
// balances, deleted rows and cheques, posted one at a time in a random order
// as the money methods post them: the rebuild, which sums each table in one
// pass, writes the same rows and totals, for all patients and for one.
TEST_F(LedgersTest, RebuildEqualsThePostingsOneAtATimeWhateverTheirOrder)
{
    // A fixed seed gives the same data on each run, so a failure can be repeated. The standard
    // defines this generator's sequence, while its distributions may differ between libraries,
    // which is why pick() takes a plain remainder.
    std::mt19937 random(72);
    // Mixes both calendars with 0 and 31 February, which name no day. Postings and rebuild must
    // put such dates in the same month too.
    const int dates[] = {20261110, 20261205, 20261231, 14480705, 14480729, 14480812, 20270115, 20240231, 0, 14451001};
    // Gives a number from 0 to n - 1; n must be above zero.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // SetUp made patients 1 and 2; these bring them to the five that pick(5) chooses from.
    for (int id : {3, 4, 5})
        exec(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id) Values (?, 1, ?)"), {id, id});
    // Cash enough that no posting meets the floor, in the earliest month (no date's).
    voucher(3, 1000, 0, 0, 0, 1000000);
    // The posting matching the voucher above. At most 120 vouchers of up to 499 can leave the
    // cash, under 60000 in all, so a million in the earliest month keeps every posting above the
    // floor.
    ASSERT_TRUE(ledgers.UpdateCashLedger(0, 1000000, 0));
    for (int id = 1; id <= 120; ++id) {
        const int cust = 1 + pick(5), date = dates[pick(10)], deleted = pick(8) == 0 ? 1 : 0;
        if (pick(2) == 0) {
            // The discounts can be larger than the total: 10 less 40 and 20 gives a net of -50,
            // which leaves the patient a credit through a negative debit.
            const int total = pick(900), coDisc = pick(50), patDisc = pick(30);
            exec(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Co_disc, "
                                "Pat_disc, Deleted) Values (1, ?, ?, ?, ?, ?, ?, ?)"),
                 {id, date, cust, total, coDisc, patDisc, deleted});
            // A deleted invoice is stored but not posted; the rebuild has to pass over it to reach
            // the same rows.
            if (!deleted) {
                ASSERT_TRUE(ledgers.UpdateCustLedger(cust, date, total - coDisc - patDisc, 0));
            }
            continue;
        }
        const int type = pick(5), payMethod = pick(3) == 0 ? 1 : 0;
        // Outlays and draws take their amount as a debit, the other types in about one case out of
        // four. Credits are drawn only while debits are zero, so no voucher carries both.
        const int debits = type == 1 || type == 4 || pick(4) == 0 ? pick(500) : 0;
        const int credits = debits == 0 ? pick(700) : 0;
        const int owner = type >= 3 ? 0 : cust;
        // The invoice number is drawn from the whole range and may name no invoice, since about
        // half the numbers go to vouchers. That must not change what the voucher posts.
        exec(QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits, "
                            "Pay_method, Bill_type, Bill_id, Deleted) Values (?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
             {type, id, date, owner, debits, credits, payMethod, 1 + pick(120), deleted});
        if (deleted)
            continue;
        // The two conditions state which ledger a voucher reaches: types 0 to 2 the patient's, and
        // cash of any type but adjustments the cash ledger.
        if (type <= 2) {
            ASSERT_TRUE(ledgers.UpdateCustLedger(owner, date, debits, credits));
        }
        if (payMethod == 0 && type != 2) {
            ASSERT_TRUE(ledgers.UpdateCashLedger(date, credits, debits)) << ledgers.error().toStdString();
        }
    }
    // Adds the patients' totals to the ledger rows, because the rebuild writes those too.
    const auto everything = [&] {
        return ledgerRows()
               + exec(QStringLiteral("Select Cust_id, Debits, Credits From Customers Order By Cust_id")).rows;
    };
    const auto posted = everything();
    // Guards the test itself: with few months the comparison would pass without proving much.
    ASSERT_GT(count(QStringLiteral("Cust_ledger")), 20);
    // Spoils the stored totals and ends, so a rebuild that trusted or kept old figures would not
    // match the snapshot.
    exec(QStringLiteral("Update Customers Set Debits = 7"));
    exec(QStringLiteral("Update Cust_ledger Set End_debits = 7"));
    // One patient is rebuilt first and the rows are kept, since the whole rebuild that follows
    // overwrites them.
    ASSERT_TRUE(ledgers.RecalcCustLedger(3)) << ledgers.error().toStdString();
    const sql::SqlResult three =
        exec(QStringLiteral("Select * From Cust_ledger Where Cust_id = 3 Order By Year_id, Month_id"));
    ASSERT_TRUE(ledgers.RecalcCustLedger(0)) << ledgers.error().toStdString();
    EXPECT_EQ(everything(), posted);
    EXPECT_EQ(exec(QStringLiteral("Select * From Cust_ledger Where Cust_id = 3 Order By Year_id, Month_id")).rows,
              three.rows)
        << "one patient's rebuild writes that patient's rows as the whole rebuild does";
}

// Amounts start as null, as wrong numbers and on an unpaid invoice, so the rebuild must set them
// all and not just add to them. Invoice 1 is paid 200 and refunded 50, which gives 150.
TEST_F(LedgersTest, RebuildSetsPaidAmountsAndTheVouchersDoctorAndClinicFromTheirInvoices)
{
    exec(
        QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Doctor_id, Clinic_id, "
                       "Amount, Deleted) Values (1, 1, 20240310, 1, 500, 4, 2, Null, 0), "
                       "(1, 2, 20240310, 2, 80, 4, 2, 999, 0), (1, 3, 20240310, 1, 60, 4, 2, Null, 0), "
                       "(1, 4, 20240310, 2, 70, 4, 2, 5, 0)"));
    voucher(0, 1, 20240311, 1, 0, 200, 0, 1);
    voucher(1, 2, 20240312, 1, 50, 0, 0, 1);
    voucher(0, 3, 20240312, 2, 0, 70, 0, 4);
    voucher(0, 4, 20240312, 2, 0, 30, 0, 77); // no such invoice
    // A deleted voucher pays nothing, so invoice 4 falls from 5 to 0, yet the voucher still takes
    // its invoice's doctor and clinic.
    exec(QStringLiteral("Update Vouchers Set Deleted = 1 Where Trans_id = 3"));
    // One voucher lacks the doctor, the next has the right doctor with the wrong clinic, and the
    // last points to no invoice. A check of one column alone would miss one of the first two; the
    // last must keep its 5 and 5.
    exec(QStringLiteral("Update Vouchers Set Doctor_id = Null, Clinic_id = 2 Where Trans_id = 1"));
    exec(QStringLiteral("Update Vouchers Set Doctor_id = 4, Clinic_id = 9 Where Trans_id = 2"));
    exec(QStringLiteral("Update Vouchers Set Doctor_id = 5, Clinic_id = 5 Where Trans_id = 4"));
    // Shows null as -1, because money() would turn it into zero and hide an invoice the rebuild
    // never wrote.
    const auto amounts = [&] {
        std::vector<Currency> out;
        for (const auto &r : exec(QStringLiteral("Select Amount From Bills_a Order By Bill_id")).rows)
            out.push_back(r[0].isNull() ? Currency(-1) : money(r[0]));
        return out;
    };
    const auto links = [&] {
        std::vector<std::pair<int, int>> out;
        for (const auto &r : exec(QStringLiteral("Select Doctor_id, Clinic_id From Vouchers Order By Trans_id")).rows)
            out.emplace_back(r[0].isNull() ? -1 : r[0].toInt(), r[1].isNull() ? -1 : r[1].toInt());
        return out;
    };

    ASSERT_TRUE(ledgers.RecalcCustLedger(0)) << ledgers.error().toStdString();
    EXPECT_EQ(amounts(), (std::vector<Currency>{150, 0, 0, 0}));
    const std::vector<std::pair<int, int>> linked{{4, 2}, {4, 2}, {4, 2}, {5, 5}};
    EXPECT_EQ(links(), linked) << "each voucher takes its invoice's doctor and clinic; one without stays";

    // One patient's rebuild sets the invoices its vouchers pay and that patient's.
    exec(QStringLiteral("Update Bills_a Set Amount = 7"));
    // Invoices 2 and 4 belong to patient 2 and fall to 0. Invoices 1 and 3 keep the 7, which shows
    // that the narrower rebuild leaves other patients' invoices alone.
    ASSERT_TRUE(ledgers.RecalcCustLedger(2)) << ledgers.error().toStdString();
    EXPECT_EQ(amounts(), (std::vector<Currency>{7, 0, 7, 0}));
}

// A save that comes while the rebuild holds the database waits a little and
// is then told the rebuild runs; after it, saves go through again.
TEST_F(LedgersTest, ASaveDuringTheRebuildIsAnsweredSoonWithTheRebuildsMessage)
{
    exec(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Deleted) "
                        "Values (1, 1, 20240310, 1, 500, 0)"));
    QString error;
    // A second connection to the same database file stands for another user; a save on the
    // rebuild's own connection would not have to wait for it.
    std::unique_ptr<sql::SqlConnection> clerk = sql::SqlConnection::open(db().fileName(), &error);
    ASSERT_TRUE(clerk) << error.toStdString();
    Ledgers clerkLedgers(*clerk);

    // Set by the first matching step, so the thread starts once. Assigning a new thread over one
    // still running would end the program.
    std::atomic<bool> rebuilding = false;
    std::promise<void> saveAnswered;
    std::future<void> answered = saveAnswered.get_future();
    // Starts as true so that a save which never ran fails the check below. The thread writes these
    // plain variables and the test reads them after join(), which makes that order certain.
    bool saved = true;
    QString saveError;
    qint64 waitedMs = -1;
    std::thread save;
    ASSERT_TRUE(ledgers.RecalcCustLedger(0, [&](const QString &step) {
        if (step != QStringLiteral("Update:1") || rebuilding.exchange(true))
            return;
        save = std::thread([&] {
            QElapsedTimer clock;
            clock.start();
            saved = clerkLedgers.UpdateCustLedger(2, 20240311, 10, 0);
            saveError = clerkLedgers.error();
            waitedMs = clock.elapsed();
            // Signalled last, when the result, the error and the time are stored.
            saveAnswered.set_value();
        });
        // The rebuild goes on for longer than the save may wait.
        EXPECT_EQ(answered.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    })) << ledgers.error().toStdString();
    // Must come before the results are read, and before the thread object is destroyed, which
    // would end the program while it is still joinable.
    save.join();
    EXPECT_FALSE(saved);
    EXPECT_EQ(saveError, Ledgers::RebuildRunning());
    EXPECT_LT(waitedMs, 5000);
    // Allows 100 ms for timer inaccuracy. The lower bound shows that the save did wait, the upper
    // one that it gave up in good time.
    EXPECT_GE(waitedMs, Ledgers::RebuildWaitMs - 100) << "it waited for the rebuild to end first";
    EXPECT_EQ(custRow(2, 2024, 3), row({})) << "the refused save wrote nothing";
    EXPECT_EQ(custRow(1, 2024, 3), (Row{0, 0, 500, 0, 500, 0}));

    // The same save on the same connection now succeeds, so the refusal left nothing locked or
    // half open behind.
    ASSERT_TRUE(clerkLedgers.UpdateCustLedger(2, 20240311, 10, 0)) << clerkLedgers.error().toStdString();
    EXPECT_EQ(custRow(2, 2024, 3), (Row{0, 0, 10, 0, 10, 0}));
}

// Cash collected in Gregorian December before the switch, then Hijri
// vouchers with the adjustments 0 and 1 (14480720 with adjustment 1 is 28 December).
namespace {

// A ledger month of either calendar; the size of the year tells which.
struct Month
{
    int year, month;
    // Puts months of both calendars on one scale, which comparing year and month numbers can't do.
    qint64 order() const { return Ledgers::MonthOrder(year, month); }
    // The first of the month as a date number: 1448 and 7 give 14480701.
    int date() const { return year * 10000 + month * 100 + 1; }
};

// Steps back within the same calendar, so month 1 of 1448 leads to month 12 of 1447 and never to a
// Gregorian month.
Month monthBefore(Month m)
{
    return m.month == 1 ? Month{m.year - 1, 12} : Month{m.year, m.month - 1};
}

// A month posted to after a month outside the reach of its read (before the
// Gregorian or the Hijri month RecentMonths starts from) that starts later
// than a month inside it: the month inside is not its month before.
struct Trap
{
    Month posted, outside, inside;
};

// Looks for a fitting month instead of naming one, so the test follows along if the reach of
// RecentMonths changes. The first match is returned.
std::optional<Trap> findTrap()
{
    for (int year = 2000; year <= 2070; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // Taking 579 from the Gregorian year gives a Hijri year near it, 2027 - 579 = 1448, so
            // months of both calendars from about the same time are tried.
            for (const Month posted : {Month{year, month}, Month{year - 579, month}}) {
                const std::optional<Ledgers::Recent> r = Ledgers::RecentMonths(posted.order());
                if (!r)
                    continue;
                // The two months the read starts from, one for each calendar.
                const Month gregorian{r->gregorianYear, r->gregorianMonth}, hijri{r->hijriYear, r->hijriMonth};
                // The month just before one calendar's start is outside the reach, while the other
                // calendar's start is inside. Both pairings are tried because either start may lie
                // further back.
                for (const auto &[outside, inside] :
                     {std::pair{monthBefore(gregorian), hijri}, std::pair{monthBefore(hijri), gregorian}}) {
                    // The outside month must start after the inside one, or missing it would do no
                    // harm, and the inside month must be earlier than the posted one to be
                    // mistaken for the month before.
                    if (outside.order() > inside.order() && inside.order() < posted.order())
                        return Trap{posted, outside, inside};
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace

// A cash posting reads the months from a little before its own on, and the
// whole ledger only when none of them stands before it: each case's months
// (deposits, posted in the order given, both calendars) must be those the
// rebuild makes of the same vouchers, the month before a posting found
// wherever it lies.
TEST_F(LedgersTest, CashPostingsReadNearTheirMonthGiveTheRowsOfTheWholeLedger)
{
    const std::optional<Trap> trap = findTrap();
    ASSERT_TRUE(trap) << "no month in 2000-2070 whose month before is outside the reach";
    struct Case
    {
        std::string what;
        std::vector<int> dates; // each a deposit; the last posted last
    };
    // The last date is the posting of interest and the earlier ones prepare the ledger for it. The
    // cases vary where the month before lies: within reach, past it, in the other calendar, or
    // nowhere. The trap case must stay last, because the check after the loop reads the rows it
    // leaves.
    const std::vector<Case> cases = {
        {"the month before is within reach", {20240110, 20240215, 20240305, 20240420}},
        {"the month before is past the reach", {20230110, 20240725}},
        {"a later month and none before within reach", {20230110, 20241105, 20240725}},
        {"a later month only", {20241105, 20240725}},
        {"the month posted to already holds a row", {20230110, 20240705, 20240725}},
        {"Gregorian history, a Hijri month after it", {20261110, 20261205, 14480705}},
        {"Hijri history, a Gregorian month after it", {14470105, 14470205, 14470320, 20250915}},
        {"a Gregorian month between Hijri ones", {14470105, 14470520, 20250915}},
        {"the month of no date and a later one", {0, 20240725}},
        {"a month whose latest earlier month lies outside the reach, later than one inside",
         {trap->outside.date(), trap->inside.date(), trap->posted.date()}},
        {"the same, posted in the other order", {trap->inside.date(), trap->outside.date(), trap->posted.date()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs empty tables; months left from the case before would serve as a month
        // before and hide a wrong read.
        exec(QStringLiteral("Delete From Cash_ledger"));
        exec(QStringLiteral("Delete From Vouchers"));
        // Amounts grow by 10 within a case, so a wrong start shows which deposit was missed.
        int amount = 100;
        for (std::size_t i = 0; i < c.dates.size(); ++i, amount += 10) {
            voucher(3, int(i) + 1, c.dates[i], 0, 0, amount);
            ASSERT_TRUE(ledgers.UpdateCashLedger(c.dates[i], amount, 0)) << ledgers.error().toStdString();
        }
        const auto posted = ledgerRows();
        // Several dates may fall in one month, such as 5 and 25 July 2024, so the expected number
        // of rows is that of the distinct months, not of the dates.
        std::set<std::pair<int, int>> months;
        for (int date : c.dates)
            months.insert(Ledgers::LedgerMonth(date));
        ASSERT_EQ(posted.size(), qsizetype(months.size()));
        ASSERT_TRUE(ledgers.RecalcCustLedger(0)) << ledgers.error().toStdString();
        EXPECT_EQ(ledgerRows(), posted);
    }
    // In the last case the inside month got 100 and the outside one 110, which brings that 100
    // forward and ends at 210. A posting that stopped at the inside month would have started from
    // 100.
    const Row brought = cashRow(trap->posted.year, trap->posted.month);
    EXPECT_EQ(brought.startD, Currency(100 + 110)) << "the trap's month starts from the later of the two";
}

// A patient's totals after each posting (both calendars, months emptied
// again, later months carried) are the end of the latest month that holds
// a row, however the posting found it.
TEST_F(LedgersTest, PatientTotalsAreTheLatestMonthsEndAfterEveryPosting)
{
    struct Step
    {
        int date, debits, credits;
    };
    // Each amount is later taken back by its opposite on the same date, so the months come and go
    // in mixed order and none is left at the end. The latest month changes between the calendars
    // on the way.
    const Step steps[] = {
        {20240310, 100, 0}, {20240310, -100, 0}, {20240110, 0, 40},  {14450805, 70, 0},
        {20240420, 5, 0},   {14450915, 0, 5},    {14450915, 0, -5},  {14450805, -70, 0},
        {0, 9, 0},          {20240420, -5, 0},   {20240110, 0, -40}, {0, -9, 0},
    };
    // Works out the answer independently by reading all of the patient's months and keeping the
    // latest by MonthOrder; sorting by Year_id would rank every Hijri month below the Gregorian
    // ones. Without rows the pair stays at zero, which is what an emptied ledger must give.
    const auto latestEnd = [&] {
        const sql::SqlResult r = exec(QStringLiteral("Select Year_id, Month_id, End_debits, End_credits From "
                                                     "Cust_ledger Where Cust_id = 1"));
        qint64 best = -1;
        std::pair<Currency, Currency> end;
        for (const auto &v : r.rows) {
            const qint64 order = Ledgers::MonthOrder(v[0].toInt(), v[1].toInt());
            if (order > best) {
                best = order;
                end = {money(v[2]), money(v[3])};
            }
        }
        return end;
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.date);
        ASSERT_TRUE(ledgers.UpdateCustLedger(1, s.date, s.debits, s.credits)) << ledgers.error().toStdString();
        EXPECT_EQ(totals(1), latestEnd());
    }
    // Confirms that the steps really cancelled out, so the last comparison was made against an
    // empty ledger.
    EXPECT_EQ(count(QStringLiteral("Cust_ledger")), 0);
    EXPECT_EQ(totals(1), std::make_pair(Currency(), Currency()));
}

TEST_F(LedgersTest, CashOfADayCountsVouchersOfBothCalendarsByTheirRealDays)
{
    // By real days these are 1000 in on 5 December, 300 out on 14 December, 50 in on 28 December
    // under the adjustment 1, and 7 in on 10 January.
    voucher(0, 1, 20261205, 1, 0, 1000);
    voucher(4, 2, 14480705, 0, 300, 0);
    voucher(3, 3, 14480720, 0, 0, 50, 0, 0, 1);
    voucher(0, 4, 20270110, 1, 0, 7);
    struct Case
    {
        int date;
        int adjust;
        int amount;
    };
    // The adjustment asked with applies to the date asked for, while the voucher keeps its own. 19
    // Rajab under 1 is 27 December, a day before the deposit, so 700. 20 Rajab is 28 December
    // under 1 and a day later under 0, and both give 750. 1 Sha'ban is 9 January, one day short of
    // the final 7.
    const Case cases[] = {
        {20261204, 0, 0},   {20261205, 0, 1000}, {14480705, 0, 700}, {14480706, 0, 700}, {14480719, 1, 700},
        {14480720, 1, 750}, {20261228, 0, 750},  {14480720, 0, 750}, {20270110, 0, 757}, {14480801, 0, 750},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ledgers.CashAmountDate(c.date, c.adjust), Currency(c.amount)) << c.date << " " << c.adjust;
}

TEST_F(LedgersTest, TotalsOfInvoices)
{
    exec(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Deleted) Values "
                        "(1, 1, 20240310, 1, 10, 0), (1, 2, 20240312, 1, 20, 0), (1, 3, 20240312, 1, 40, 1), "
                        "(2, 4, 20240601, 2, 70, 0), (2, 5, 20250101, 2, 5, 0)"));
    // State 1 asks for the single day in the first date. State 2 takes a range that leaves out its
    // first day and includes its last: of the 10 and the 20, only the 20 counts. The deleted 40
    // counts in neither, and state 3 gives zero.
    EXPECT_EQ(ledgers.GetCustTotalCostLedger(1, 20240310, 0, 1), Currency(10));
    EXPECT_EQ(ledgers.GetCustTotalCostLedger(1, 20240310, 20240312, 2), Currency(20));
    EXPECT_EQ(ledgers.GetCustTotalCostLedger(1, 20240310, 20240312, 3), Currency());
    // Across a switch: 9 December 2026 in Gregorian (200), 1 Rajab 1448 under
    // the adjustment 0 and 2 Rajab under 1, both 10 December (350 and 60),
    // 3 Rajab under 1 (11 December, 100), 12 December in Gregorian (40).
    exec(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Deleted, iAdjust) "
                        "Values (1, 11, 20261209, 2, 200, 0, 0), (1, 12, 14480701, 2, 350, 0, 0), "
                        "(1, 13, 14480702, 2, 60, 0, 1), (1, 14, 14480703, 2, 100, 0, 1), "
                        "(1, 15, 20261212, 2, 40, 0, 0)"));
    // Writes a Gregorian day as the Hijri date it has under the given adjustment, so the same real
    // range can be asked for in several spellings.
    const auto hijri = [](int gregorian, int adjust) {
        return days::DateOf(days::RealDay(gregorian, 0), true, adjust);
    };
    struct Case
    {
        int from, to, state, adjust;
        int total;
    };
    // 10 December holds 350 + 60 = 410 however it is written. After the 8th up to the 11th adds
    // 200 and 100, giving 710 for all four spellings. After the 9th up to the 12th drops the 200
    // and takes in the 40: 350 + 60 + 100 + 40 = 550. A first date of 0 leaves the start open, so
    // older invoices count; a last date of 0 in state 2 gives nothing.
    const Case cases[] = {
        {20261210, 0, 1, 0, 410},
        {14480701, 0, 1, 0, 410},
        {14480702, 0, 1, 1, 410},
        {20261208, 20261211, 2, 0, 710},
        {hijri(20261208, 0), hijri(20261211, 0), 2, 0, 710},
        {hijri(20261208, 1), hijri(20261211, 1), 2, 1, 710},
        {hijri(20261208, -1), hijri(20261211, -1), 2, -1, 710},
        {20261209, 20261212, 2, 0, 550},
        {0, 20261210, 2, 0, 70 + 5 + 200 + 350 + 60},
        {20261210, 0, 2, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ledgers.GetCustTotalCostLedger(2, c.from, c.to, c.state, c.adjust), Currency(c.total))
            << c.from << "-" << c.to << " state " << c.state << " adjust " << c.adjust;
    // A date that is no day of its calendar is refused and says why.
    EXPECT_EQ(ledgers.GetCustTotalCostLedger(2, 14480631, 14480703, 2, 0), Currency());
    EXPECT_TRUE(ledgers.error().contains(QStringLiteral("14480631"))) << ledgers.error().toStdString();
    // A real day without invoices also gives zero, but with no error, and it clears the text of
    // the refusal before it. The caller has to look at error() to tell the two zeros apart, as the
    // 32nd of December shows next.
    EXPECT_EQ(ledgers.GetCustTotalCostLedger(2, 20261230, 0, 1, 0), Currency());
    EXPECT_TRUE(ledgers.error().isEmpty());
    EXPECT_EQ(ledgers.GetCustTotalCostLedger(2, 20261232, 0, 1, 0), Currency());
    EXPECT_FALSE(ledgers.error().isEmpty());
    // Patients carry no company column in this schema: the question fails and says why.
    EXPECT_EQ(ledgers.GetComapanyTotalCostLedger(4, 2024), Currency());
    EXPECT_FALSE(ledgers.error().isEmpty());
    EXPECT_FALSE(ledgers.CompanyExpired(4, 20240101));
}

} // namespace
