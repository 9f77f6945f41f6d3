// The money saves on a database made by the creation batch: invoice totals
// by the tax base, line edits and the patient ledger against a rebuild, the
// first payment, the close rule, renumbering, every voucher kind and its
// postings, stale rows and rights, a failure injected at every step, and
// sessions saving at once.
#include "server/MoneySaves.h"

#include "common/ClientDates.h"

#include "domain/billing/InvoiceLines.h"
#include "domain/billing/InvoiceTotals.h"
#include "domain/dates/RealDays.h"

#include "platform/base/ProgramHome.h"
#include "platform/sql/SqlConnection.h"
#include "server/Ledgers.h"
#include "server/ServerCalendar.h"
#include "server/UserRights.h"
#include "server/WriteTransaction.h"
#include "tests/support/SeededAppServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkingCalendars.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <thread>

using namespace billing;
using finance::MoneyRefusal;

namespace {

// The optional is dereferenced without a check, so the text has to be a valid amount. It serves
// for literals in the tables of cases, such as 20.25.
Currency m(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

Currency money(const QVariant &v)
{
    return WriteTransaction::MoneyOf(v);
}

// Dates are integers in the form yyyymmdd. March10 + 2 is thus the 12th, but such sums hold only
// inside one month.
constexpr int March10 = 20240310;
constexpr qint64 Patient = 1001;
constexpr int ServiceA = 940;
constexpr int ServiceB = 941;
constexpr int ServiceC = 942;

// These are the tables that snapshot() compares. A save that leaves half its work in a table
// missing from this list goes unnoticed, so a further table written by the money saves belongs
// here.
const QStringList moneyTables = {"Bills_a", "Bills_b", "Bills_C", "Vouchers", "Cust_ledger",
                                 "Cash_ledger", "Customers", "Wait_List"};

class MoneySavesTest : public ::testing::Test
{
protected:
    // The database is built once for a suite and copied for each test. googletest calls this again
    // for every fixture class that inherits it, so the static home and flags are set anew each
    // time. A failure is kept in created and createError and reported by SetUp.
    static void SetUpTestSuite()
    {
        suiteHome = new testsupport::TempHome;
        ProgramHome::set(suiteHome->path(), QStringLiteral("HalvoranSvr"));
        created = testsupport::CreateSeededDatabase(suiteHome->path(), &createError);
    }
    static void TearDownTestSuite()
    {
        delete suiteHome;
        suiteHome = nullptr;
    }

    // The suite's home gives way to a directory of this test, and the database copy goes there.
    // The empty list of rights leaves the saves unrestricted; tests about rights bind their own
    // list. User 2 is the id that the vouchers must carry later.
    void SetUp() override
    {
        ASSERT_TRUE(created) << createError.toStdString();
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        file = home.file(QStringLiteral("Clinic.db"));
        resetDatabase();
        UserRights::BindValues(&user, 0, {});
        user.id = 2;
    }
    // The fault hook and the clock are set through static calls and outlive the fixture. Left in
    // place, a hook could make a save of the next test fail, or use captured variables that are
    // gone, and a fixed clock would date that test's rows.
    void TearDown() override
    {
        WriteTransaction::SetFaultHook(nullptr);
        servercalendar::SetClock(nullptr);
    }
    // The server's clock at 9:30 of a Gregorian day.
    static void setToday(int gregorian)
    {
        // The digits are split by division: 20240310 / 10000 is 2024, 20240310 / 100 % 100 is 3
        // and 20240310 % 100 is 10. The lambda holds its own copy of the day, since it is called
        // after this function has returned.
        const QDate day(gregorian / 10000, gregorian / 100 % 100, gregorian % 100);
        servercalendar::SetClock([day] { return QDateTime(day, QTime(9, 30)); });
    }

public: // the steps of the parameterised cases reach the helpers
    // A fresh copy of the suite's database with two patients (1002 a
    // citizen), four services, one VAT ratio of 15 % for every service but
    // none for citizens, VAT before deduction and rounding up to the next
    // integer.
    void resetDatabase()
    {
        // The connection is closed before its file is replaced, because Windows does not remove a
        // file in use. QFile::copy does not write over an existing file, so a removal that failed
        // shows as a failed copy. Only the database is renewed here: the rights in user, the clock
        // and the fault hook stay as they are.
        db.reset();
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(suiteHome->file(QStringLiteral("Data/HalvoranDB.db")), file));
        QString error;
        db = sql::SqlConnection::open(file, &error);
        ASSERT_TRUE(db) << error.toStdString();
        // The delete clears any rows the seed holds for the settings written here and by the
        // setters below, so each setting ends with one row. The two patients differ in
        // National_id: with setting 276 on, the one with the value 1 pays no VAT.
        for (const char *s : {
                 "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, National_id) Values (1001, 1, 1, "
                 "'A', 0), (1002, 1, 2, 'B', 1)",
                 "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (940, 2, 'أ', 'A'), "
                 "(941, 2, 'ب', 'B'), (942, 2, 'ج', 'C'), (950, 1, 'كشف', 'Consultation')",
                 "Delete From Settings Where Setting_id In (156, 159, 269, 270, 271, 272, 273, 274, 275, 276, 277)",
                 "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                 "(269, 'UseTax', 'True', 0, 0), (275, 'One_ratio_for_all_services', 'True', 0, 0), "
                 "(276, 'Avoid_Saudian_of_tax', 'True', 0, 0)",
             })
            exec(s);
        setTaxRatio(15);
        setTaxBase(270);
        setRounding(3);
        allowTypedDates(true); // the cases date their rows in March 2024
    }
    // Setting DateTime_allowed: whether a receipt's date and time may be typed.
    void allowTypedDates(bool allowed)
    {
        // Removing the row before inserting it lets a test call this again with the other value
        // without ending up with two rows for one setting.
        exec("Delete From Settings Where Setting_id = 144");
        exec("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values (144, "
             "'DateTime_allowed', ?, 0, 0)",
             {allowed ? QStringLiteral("True") : QStringLiteral("False")});
    }
    // The VAT ratio of every service (0: no VAT).
    void setTaxRatio(int ratio)
    {
        exec("Delete From Settings Where Setting_id = 277");
        exec("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values (277, "
             "'Tax_Ratio', ?, 0, 0)",
             {QString::number(ratio)});
    }

    // A failed statement marks the test as failed but does not stop it, and the result goes back
    // as it is. Callers read it with rows.value(0), which gives an empty row when nothing was
    // returned, so they need no check of their own.
    sql::SqlResult exec(const QString &tsql, const QVariantList &params = {})
    {
        sql::SqlResult r = db->execute(tsql, params);
        EXPECT_TRUE(r.ok) << tsql.toStdString() << ": " << r.error.toStdString();
        return r;
    }
    sql::SqlResult exec(const char *tsql, const QVariantList &params = {})
    {
        return exec(QString::fromUtf8(tsql), params);
    }
    QVariant value(const char *tsql, const QVariantList &params = {})
    {
        // No row gives an invalid QVariant, which toInt turns into 0 and toBool into false. An
        // expected 0 can therefore also mean that the row is missing; where the difference
        // matters, isValid tells the two apart.
        return exec(tsql, params).rows.value(0).value(0);
    }
    // Turns on one of the three tax bases (270, 271, 272).
    void setTaxBase(int setting)
    {
        // All three bases are removed first, so exactly one is on afterwards. Without that, the
        // base of an earlier call would stay on beside the new one.
        exec("Delete From Settings Where Setting_id In (270, 271, 272)");
        exec("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values (?, 'base', "
             "'True', 0, 0)",
             {setting});
    }
    void setRounding(int mode)
    {
        exec("Delete From Settings Where Setting_id = 156");
        exec("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values (156, "
             "'RoundingNormalInvoice', ?, 0, 0)",
             {QString::number(mode)});
    }

    // Built anew for each call, so it gets the rights bound to user at that moment. A test can
    // change them between two saves on the same database.
    MoneySaves saves() { return MoneySaves(*db, user); }

    // Contract 3, class 4 of patient 1001: group 2 at a discount of 10 %
    // and a bear of 20 %, the visit's bear 50 (`isMaxDayBear`: a maximum,
    // else what a visit costs), every other limit unset; services 940, 941
    // and 942 listed at 200, 100 and 11 (180, 90 and 10 under the
    // contract), 943 not; insurance rounding up to the next integer.
    void contractTerms(bool isMaxDayBear, Currency dayCoverage = Currency(-1))
    {
        exec("Delete From Settings Where Setting_id = 159");
        exec("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values (159, "
             "'RoundingInsuranceInvoice', '8', 0, 0)");
        exec("Insert Into company_Contracts (Contract_id, Company_id, Contract_Name_a, Contract_Name_e, "
             "Responsible_Name_a, Responsible_Name_e, Date_Start, Date_End, Date_Stop) Values (3, 1, 'ع', 'C', 'م', "
             "'R', 20240101, 20991231, 20991231)");
        // Any classes the creation batch gave contract 3 are removed first, so class 4, inserted
        // next, is the only one the contract has.
        exec("Delete From Contract_Classes Where Contract_id = 3");
        exec("Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e, Day_Coverage, Year_Coverage, "
             "Chronic_Year_Coverage, Max_Day_Bear, IsMaxdayBear) Values (4, 3, 'ف', 'K', ?, -1, -1, 50, ?)",
             {QVariant::fromValue(dayCoverage), isMaxDayBear});
        // The terms sit on the group. The rows for single services, inserted next, carry -1, so
        // each service takes the 10 % and the 20 % of its group. Service 943 gets no such row, and
        // that is what makes it a service without terms.
        exec("Insert Into Classes_Group_Info (Class_id, Contract_id, Group_id, Discount, Bear_Percent, Bear_Amount, "
             "Max_Day_Bear, Coverage, Bear_Type) Values (4, 3, 2, 10, 20, -1, -1, -1, 1)");
        for (int proc : {940, 941, 942})
            exec("Insert Into Classes_Service_Info (Class_id, Contract_id, Group_id, Proc_id, Is_Excepted, Discount, "
                 "Bear_Percent, Bear_Amount, Coverage) Values (4, 3, 2, ?, 0, -1, -1, -1, -1)",
                 {proc});
        exec("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (943, 2, 'د', 'D')");
        // List prices less the 10 %: 200 gives 180 and 100 gives 90, while 11 gives 9.9, which the
        // insurance rounding set above turns into 10.
        exec("Update Proc_b Set Cost = Case Proc_id When 940 Then 200 When 941 Then 100 Else 11 End Where Proc_id "
             "In (940, 941, 942)");
        exec("Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id) Values (1001, 3, 4)");
    }

    // billId is not set here, and SaveInvoice then gives the next number of the type. The tests
    // count on 1 for the first invoice of a fresh database.
    static InvoiceSaveRequest newCash(qint64 patient = Patient)
    {
        InvoiceSaveRequest r;
        r.header.billType = CashBill;
        r.header.billDate = March10;
        r.header.billTime = 930;
        r.header.doctorId = 1;
        r.header.clinicId = 1;
        r.header.custId = patient;
        return r;
    }
    // The quantity multiplies the unit price, while the discount is an amount for the whole line:
    // a price of 100 with quantity 2 needs 20 for a tenth off. The ratio is only what the client
    // sends, and the server may decide on another.
    static LineChange insert(int proc, Currency price, int qty = 1, Currency discount = {}, Currency ratio = 15)
    {
        LineChange c;
        c.kind = LineChange::Insert;
        c.line.procId = proc;
        c.line.unitPrice = price;
        c.line.qty = qty;
        c.line.patDisc = discount;
        c.line.vatRatio = ratio;
        return c;
    }
    // The line A (100, class discount 10 %) and the line B (35).
    static QVector<LineChange> checkTwoLines(Currency ratio = 15)
    {
        return {insert(ServiceA, 100, 1, 10, ratio), insert(ServiceB, 35, 1, 0, ratio)};
    }
    // This is the state a client would have seen, against which the server checks that nobody
    // changed the row since. It is read when called, so an update made after the request was built
    // makes the stamp stale. An invoice that does not exist gives zeros and false.
    InvoiceStamp stamp(int type, int id)
    {
        const auto r = exec("Select Cust_id, Doctor_id, Clinic_id, Total_Cost, Co_disc, Pat_disc, Amount, "
                            "Receipt_id, Deleted From Bills_a Where Bill_type = ? And Bill_id = ?",
                            {type, id});
        const auto &v = r.rows.value(0);
        return {money(v.value(0)).units(), v.value(1).toInt(), v.value(2).toInt(), money(v.value(3)),
                money(v.value(4)), money(v.value(5)), money(v.value(6)), v.value(7).toInt(), v.value(8).toBool(), {}};
    }
    // A change of a saved line, stamped with what is stored.
    LineChange change(LineChange::Kind kind, int type, int id, int row)
    {
        // original and line start with the same values. A test changes line only; original has to
        // keep what is stored, because a save whose original differs from the row is refused with
        // RecordChanged.
        const auto r = exec("Select Proc_id, Qty, Unit_price, Co_disc, Pat_disc, VAT_B, VAT_Ratio From Bills_b "
                            "Where Bill_type = ? And Bill_id = ? And Row_id = ?",
                            {type, id, row});
        const auto &v = r.rows.value(0);
        LineChange c;
        c.kind = kind;
        c.original = {v.value(0).toInt(), v.value(1).toInt(), money(v.value(2)), money(v.value(3)),
                      money(v.value(4)), money(v.value(5))};
        c.line.rowId = row;
        c.line.procId = c.original.procId;
        c.line.qty = c.original.qty;
        c.line.unitPrice = c.original.unitPrice;
        c.line.patDisc = c.original.patDisc;
        c.line.vatRatio = money(v.value(6));
        return c;
    }
    // A save of the stored invoice with these line changes.
    InvoiceSaveRequest saved(int id, QVector<LineChange> lines = {}, int type = CashBill)
    {
        // Patient, doctor and clinic come from the stored row, so they change nothing by
        // themselves. The date stays the March10 of newCash whatever day the invoice has: the
        // company tests send it for invoices dated today and still expect the debit in today's
        // month.
        InvoiceSaveRequest r = newCash(stamp(type, id).custId);
        r.header.billType = type;
        r.header.billId = id;
        r.original = stamp(type, id);
        r.header.doctorId = r.original->doctorId;
        r.header.clinicId = r.original->clinicId;
        r.lines = std::move(lines);
        return r;
    }
    InvoiceSaveAnswer save(const InvoiceSaveRequest &r)
    {
        // For saves that must succeed; a refusal is reported with its message. A test that expects
        // a refusal calls saves().SaveInvoice itself.
        const InvoiceSaveAnswer a = saves().SaveInvoice(r);
        EXPECT_TRUE(a.ok()) << a.message.toStdString();
        return a;
    }
    // The month's movements (debits, credits) of the patient in March 2024.
    std::pair<Currency, Currency> custMonth(qint64 patient)
    {
        // The month is fixed, so a posting dated outside March 2024 does not show here. A patient
        // without a row for the month gives two zeros.
        const auto r = exec("Select Trans_debits, Trans_credits From Cust_ledger Where Cust_id = ? And Year_id = "
                            "2024 And Month_id = 3",
                            {patient});
        return {money(r.rows.value(0).value(0)), money(r.rows.value(0).value(1))};
    }
    // The patient's totals (the latest month's balance, on one side).
    std::pair<Currency, Currency> totals(qint64 patient)
    {
        // The first value is what the patient owes. An invoice of 146 paid with 146 leaves both
        // values at 0 here, while custMonth shows 146 on each side.
        const auto r = exec("Select Debits, Credits From Customers Where Cust_id = ?", {patient});
        return {money(r.rows.value(0).value(0)), money(r.rows.value(0).value(1))};
    }
    // Every money table, row by row.
    QVector<QVector<QVariant>> snapshot()
    {
        // The rows are sorted by their first three columns, so the same data compares equal
        // whatever the order in which it was written, as long as those columns tell the rows
        // apart.
        QVector<QVector<QVariant>> all;
        for (const QString &t : moneyTables)
            all += exec(QStringLiteral("Select * From %1 Order By 1, 2, 3").arg(t)).rows;
        return all;
    }
    // The ledgers as a rebuild gives them, compared with what the saves left
    // (a month whose movements cancel out is the same as no month).
    void expectLedgersAsRebuilt()
    {
        // The same queries run on what the saves posted bit by bit and again after
        // RecalcCustLedger has written the ledgers from the documents. A posting that was skipped,
        // doubled or put in the wrong month shows as a difference. The rebuild writes to the
        // database, so a snapshot of the saves' own work has to be taken before it.
        const auto ledgers = [&] {
            return exec("Select Cust_id, Year_id, Month_id, End_debits, End_credits From Cust_ledger Where "
                        "End_debits <> 0 Or End_credits <> 0 Order By 1, 2, 3")
                       .rows +
                   exec("Select Year_id, Month_id, End_debits, End_credits From Cash_ledger Where End_debits <> 0 Or "
                        "End_credits <> 0 Order By 1, 2")
                       .rows +
                   exec("Select Cust_id, Debits, Credits From Customers Order By 1").rows;
        };
        const auto before = ledgers();
        Ledgers rebuild(*db);
        ASSERT_TRUE(rebuild.RecalcCustLedger(0)) << rebuild.error().toStdString();
        EXPECT_EQ(ledgers(), before);
    }

    // A save run whole, then again failing at each of its checkpoints in
    // turn: every failure leaves the money tables as they were. Answers the
    // checkpoints passed.
    struct FailureScenario {
        // setUp brings the database to the state before the save and may save something itself;
        // run makes the one save under test and answers whether it succeeded. Both are repeated on
        // fresh databases, so neither may depend on what an earlier run left.
        const char *what;
        std::function<void()> setUp;
        std::function<bool()> run;
    };
    QStringList expectNothingHalfDone(const FailureScenario &s)
    {
        resetDatabase();
        s.setUp();
        QStringList points;
        // The first pass only records: the answer false lets the save go on. The hook is set after
        // setUp, so the checkpoints of the preparing saves are not listed. It writes to a local
        // list and has to be cleared before this function returns.
        WriteTransaction::SetFaultHook([&](const QString &p) {
            points << p;
            return false;
        });
        const bool whole = s.run();
        WriteTransaction::SetFaultHook(nullptr);
        EXPECT_TRUE(whole) << s.what;
        // With no checkpoint at all, the loop below would do nothing and the test would pass
        // without having made anything fail.
        EXPECT_FALSE(points.isEmpty()) << s.what;
        // Each recorded point is replayed on a fresh database with a hook that answers true at
        // that name. The name is all it compares, so a point passed twice in one save fails at its
        // first pass. The state after the failure must equal the snapshot taken after setUp.
        for (const QString &point : points) {
            resetDatabase();
            s.setUp();
            const auto before = snapshot();
            WriteTransaction::SetFaultHook([point](const QString &p) { return p == point; });
            EXPECT_FALSE(s.run()) << s.what << ", failing at " << point.toStdString();
            WriteTransaction::SetFaultHook(nullptr);
            EXPECT_EQ(snapshot(), before) << s.what << ", failing at " << point.toStdString();
        }
        return points;
    }

    static inline testsupport::TempHome *suiteHome = nullptr;
    static inline bool created = false;
    static inline QString createError;
    // Members are destroyed in reverse order, so the connection goes before the home that holds
    // its file. Keep db declared after home.
    testsupport::TempHome home;
    QString file;
    std::unique_ptr<sql::SqlConnection> db;
    remote::SessionUser user;
};

struct TaxCase {
    const char *what;
    int baseSetting;
    qint64 patient; // 1002 is a citizen, exempt from tax
    const char *vat, *total, *net;
};

class CheckTwo : public MoneySavesTest, public ::testing::WithParamInterface<TaxCase>
{
};

TEST_P(CheckTwo, HeaderFromTheStoredLines)
{
    const TaxCase &c = GetParam();
    setTaxBase(c.baseSetting);
    InvoiceSaveRequest r = newCash(c.patient);
    r.lines = checkTwoLines(); // sent with a ratio of 15: the citizen's exemption is the server's
    const InvoiceSaveAnswer a = save(r);
    EXPECT_EQ(a.billId, 1);
    EXPECT_EQ(a.newRowIds, (QVector<int>{1, 2}));
    const InvoiceStamp s = stamp(CashBill, 1);
    EXPECT_EQ(s.patDisc, Currency(10)) << c.what;
    EXPECT_EQ(money(value("Select VAT_B From Bills_a Where Bill_id = 1")), m(c.vat)) << c.what;
    EXPECT_EQ(s.totalCost, m(c.total)) << c.what;
    // No payment is made, so the patient's debit is the net of the case: the total less the
    // discount. The total in the answer must also be the stored one, since the client shows it
    // without reading the invoice again.
    EXPECT_EQ(totals(c.patient).first, m(c.net)) << c.what;
    EXPECT_EQ(a.totalCost, s.totalCost);
}

// Gross 100 + 35 = 135, discount 10. Before deduction, 15 % of 135 is 20.25, so 155.25 rounds up
// to 156 and the net is 146. After deduction, 15 % of 125 is 18.75, so 153.75 rounds up to 154 and
// the net is 144. The citizen has 135 and 125. The total includes the VAT but not the discount,
// which comes off for the net.
INSTANTIATE_TEST_SUITE_P(Table, CheckTwo,
                         ::testing::Values(TaxCase{"before deduction", 270, Patient, "20.25", "156", "146"},
                                           TaxCase{"after deduction", 271, Patient, "18.75", "154", "144"},
                                           TaxCase{"a citizen without tax", 270, 1002, "0", "135", "125"}));

// Line-edit sequences that all end in the lines A and B of check 2.
using Sequence = std::function<void(MoneySavesTest &, int billId)>;
struct SequenceCase {
    const char *what;
    QVector<Sequence> steps; // the first step creates invoice 1
};

class LineEdits : public MoneySavesTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(LineEdits, LeaveTheMonthAndTheTotalsAsARebuild)
{
    // Id 0 says that no invoice exists yet and creates one; otherwise the lines go onto that
    // invoice with a stamp read at that moment. The inner lambda holds copies of its arguments,
    // because the step runs after this call has returned.
    const auto add = [](QVector<LineChange> lines) {
        return Sequence([lines](MoneySavesTest &t, int id) {
            if (id == 0) {
                InvoiceSaveRequest r = newCash();
                r.lines = lines;
                t.save(r);
            } else {
                t.save(t.saved(id, lines));
            }
        });
    };
    // The line is read from the database when the step runs, not when the table of cases is built,
    // so its original matches what the earlier steps left.
    const auto edit = [](int row, std::function<void(LineChange &)> how) {
        return Sequence([row, how](MoneySavesTest &t, int id) {
            LineChange c = t.change(LineChange::Update, CashBill, id, row);
            how(c);
            t.save(t.saved(id, {c}));
        });
    };
    const auto remove = [](int row) {
        return Sequence([row](MoneySavesTest &t, int id) {
            t.save(t.saved(id, {t.change(LineChange::Delete, CashBill, id, row)}));
        });
    };
    // Each sequence ends with A at 100 less 10 and B at 35. In the case of the wrong line, C is
    // row 1 and the next two lines take rows 2 and 3, so row 1 is the one to delete. In the last
    // case the 40 of row 2 goes back to 35. What was stored in between must leave no trace in the
    // total or the ledger.
    const SequenceCase cases[] = {
        {"both lines in one save", {add(checkTwoLines())}},
        {"one save a line", {add({checkTwoLines()[0]}), add({checkTwoLines()[1]})}},
        {"an empty invoice first", {add({}), add(checkTwoLines())}},
        {"a quantity changed back",
         {add({insert(ServiceA, 100, 2, 20)}),
          edit(1,
               [](LineChange &c) {
                   c.line.qty = 1;
                   c.line.patDisc = ClassLineDiscount(100, 10, 1);
               }),
          add({checkTwoLines()[1]})}},
        {"a wrong line deleted", {add({insert(ServiceC, 50)}), add(checkTwoLines()), remove(1)}},
        {"a price corrected", {add({checkTwoLines()[0], insert(ServiceB, 40)}), edit(2, [](LineChange &c) {
                                   c.line.unitPrice = 35;
                               })}},
    };
    const SequenceCase &c = cases[GetParam()];
    // The first step gets id 0 and creates the invoice. The later ones get 1, the number of the
    // first invoice in a fresh database.
    for (int i = 0; i < c.steps.size(); ++i)
        c.steps[i](*this, i == 0 ? 0 : 1);
    EXPECT_EQ(stamp(CashBill, 1).totalCost, Currency(156)) << c.what;
    EXPECT_EQ(totals(Patient), std::make_pair(Currency(146), Currency())) << c.what;
    EXPECT_EQ(money(value("Select End_debits From Cust_ledger Where Cust_id = 1001 And Year_id = 2024 And "
                          "Month_id = 3")),
              Currency(146))
        << c.what;
    expectLedgersAsRebuilt();
}

// The range counts the entries of cases. A seventh case would not run until the end of the range
// is raised, and a range larger than the table would read past the array.
INSTANTIATE_TEST_SUITE_P(Table, LineEdits, ::testing::Range(0, 6));

// The net is 156 - 10 = 146, so a payment of 147 is one too many and the whole save is undone, the
// invoice included. The 146 becomes voucher 1 of type 0 and is posted twice: as a credit to the
// patient and as a debit to the cash box.
TEST_F(MoneySavesTest, FirstPaymentWritesItsVoucherAndPostsBothLedgers)
{
    InvoiceSaveRequest r = newCash();
    r.lines = checkTwoLines();
    r.firstPayment = 147;
    r.payDate = March10;
    const auto before = snapshot();
    const InvoiceSaveAnswer refused = saves().SaveInvoice(r);
    EXPECT_EQ(refused.refusal, MoneyRefusal::AmountTooHigh);
    EXPECT_EQ(refused.message, QStringLiteral("The amount paid is greater than required amount."));
    EXPECT_EQ(snapshot(), before) << "nothing of the refused save stays";

    r.firstPayment = 146;
    const InvoiceSaveAnswer a = save(r);
    EXPECT_EQ(a.receiptId, 1);
    EXPECT_EQ(a.amount, Currency(146));
    EXPECT_EQ(a.voucherCount, 1);
    const auto v = exec("Select Trans_type, Credits, Debits, Pay_method, Cust_id, Bill_type, Bill_id, Doctor_id, "
                        "User_id From Vouchers")
                       .rows;
    ASSERT_EQ(v.size(), 1);
    EXPECT_EQ(v[0][0].toInt(), 0);
    EXPECT_EQ(money(v[0][1]), Currency(146));
    EXPECT_EQ(money(v[0][2]), Currency());
    EXPECT_EQ(v[0][3].toInt(), 0);
    EXPECT_EQ(money(v[0][4]).units(), Patient);
    EXPECT_EQ(v[0][6].toInt(), 1);
    EXPECT_EQ(v[0][8].toInt(), 2) << "the session's user";
    EXPECT_EQ(stamp(CashBill, 1).receiptId, 1);
    // Invoice and payment both fall in March, so the month shows 146 on each side as movements,
    // while the balance checked next is 0.
    EXPECT_EQ(custMonth(Patient), std::make_pair(Currency(146), Currency(146)));
    EXPECT_EQ(totals(Patient), std::make_pair(Currency(), Currency())) << "balance 0";
    EXPECT_EQ(money(value("Select Trans_debits From Cash_ledger Where Year_id = 2024 And Month_id = 3")),
              Currency(146));
    expectLedgersAsRebuilt();

    // Once the invoice has a voucher, money comes through collecting vouchers.
    InvoiceSaveRequest again = saved(1);
    // Nothing is due any more, so an amount of 1 would be too high as well. The answer must still
    // be PaymentTaken, which means that the existing voucher is looked at before the amount.
    again.firstPayment = 1;
    again.payDate = March10;
    EXPECT_EQ(saves().SaveInvoice(again).refusal, MoneyRefusal::PaymentTaken);
}

// Deleting both lines leaves a total of 0 with 146 still received. The close pays that back with a
// voucher of type 1, which has its own numbers from 1, and marks the invoice as deleted; its row
// stays, as both vouchers belong to it.
TEST_F(MoneySavesTest, ClosingAnEmptiedPaidInvoiceRefundsAndVoidsIt)
{
    InvoiceSaveRequest r = newCash();
    r.lines = checkTwoLines();
    r.firstPayment = 146;
    r.payDate = March10;
    save(r);
    save(saved(1, {change(LineChange::Delete, CashBill, 1, 1), change(LineChange::Delete, CashBill, 1, 2)}));
    EXPECT_EQ(stamp(CashBill, 1).totalCost, Currency());

    InvoiceCloseRequest close{CashBill, 1, stamp(CashBill, 1), March10, 1000, 0};
    const InvoiceCloseAnswer a = saves().CloseInvoice(close);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_EQ(a.action, InvoiceCloseAnswer::Voided);
    EXPECT_EQ(a.refundId, 1);
    EXPECT_EQ(money(value("Select Debits From Vouchers Where Trans_type = 1 And Trans_id = 1")), Currency(146));
    EXPECT_EQ(money(value("Select Trans_credits From Cash_ledger Where Year_id = 2024 And Month_id = 3")),
              Currency(146));
    // The refund comes off the patient's credits, 146 - 146 = 0, instead of being added to the
    // debits. The cash box keeps both movements, 146 in and 146 out.
    EXPECT_EQ(money(value("Select Trans_credits From Cust_ledger Where Cust_id = 1001 And Year_id = 2024")),
              Currency()) << "146 received, 146 returned";
    EXPECT_EQ(totals(Patient), std::make_pair(Currency(), Currency()));
    const InvoiceStamp s = stamp(CashBill, 1);
    EXPECT_EQ(s.amount, Currency());
    EXPECT_TRUE(s.deleted);
    expectLedgersAsRebuilt();
}

TEST_F(MoneySavesTest, ClosingAnEmptyInvoiceRemovesOnlyTheLastUnpaidOne)
{
    save(newCash());
    save(newCash());
    // The stamp is read again at each call, so a close is never refused here for an old one.
    const auto closeOf = [&](int id) {
        return saves().CloseInvoice({CashBill, id, stamp(CashBill, id), March10, 1000, 0});
    };
    // Invoice 1 is empty and unpaid, but removing it would leave a gap before invoice 2, so it is
    // only voided. Number 2 is the last and its row goes, which frees the number: the invoice with
    // a line saved below is 2 again.
    EXPECT_EQ(closeOf(1).action, InvoiceCloseAnswer::Voided) << "a later invoice exists";
    EXPECT_EQ(closeOf(2).action, InvoiceCloseAnswer::Removed);
    EXPECT_EQ(value("Select Count(*) From Bills_a Where Bill_type = 1").toInt(), 1);
    InvoiceSaveRequest withLine = newCash();
    withLine.lines = {insert(ServiceA, 10)};
    save(withLine);
    EXPECT_EQ(closeOf(2).action, InvoiceCloseAnswer::Kept) << "an invoice with lines stays";
}

TEST_F(MoneySavesTest, RenumberingMovesLinesSessionsVouchersAndWaitingRows)
{
    setToday(March10);
    InvoiceSaveRequest r = newCash();
    r.header.isPeriodic = true;
    // The quantity of 3 on a periodic invoice plans three sessions on consecutive days from March
    // 10, so the third falls on the 12th.
    r.lines = {insert(ServiceA, 100, 3)};
    r.firstPayment = 50;
    r.payDate = March10;
    save(r);
    exec("Insert Into Wait_List (WaitingId, Cust_id, Bill_id, Bill_type) Values (1, 1001, 1, 1)");
    EXPECT_EQ(value("Select Count(*) From Bills_C Where Bill_id = 1").toInt(), 3);
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Bill_id = 1 And Row_id = 3").toInt(), 20240312);

    // billId still names the stored row, and newBillId asks for another number. Each table in the
    // loop below must have no row left under 1 and at least one under 50; a table forgotten by the
    // save would keep rows that belong to no invoice.
    InvoiceSaveRequest renumber = saved(1);
    renumber.header.newBillId = 50;
    const InvoiceSaveAnswer a = save(renumber);
    EXPECT_EQ(a.billId, 50);
    for (const char *table : {"Bills_a", "Bills_b", "Bills_C", "Vouchers", "Wait_List"}) {
        EXPECT_EQ(value(QStringLiteral("Select Count(*) From %1 Where Bill_id = 1").arg(QLatin1String(table)).toUtf8())
                      .toInt(),
                  0)
            << table;
        EXPECT_GT(value(QStringLiteral("Select Count(*) From %1 Where Bill_id = 50").arg(QLatin1String(table)).toUtf8())
                      .toInt(),
                  0)
            << table;
    }
    // A number in use is refused.
    save(newCash());
    // The next number follows the highest in use, so the invoice just saved is 51, not 2. Asking
    // for 50 then meets the renumbered one.
    InvoiceSaveRequest clash = saved(51);
    clash.header.newBillId = 50;
    EXPECT_EQ(saves().SaveInvoice(clash).refusal, MoneyRefusal::BillIdExists);
}

TEST_F(MoneySavesTest, StaleRowsRightsAndBadInputAreRefused)
{
    InvoiceSaveRequest r = newCash();
    r.lines = checkTwoLines();
    save(r);
    // The request, and with it the stamp, is built before the update; this order is what makes it
    // stale. The update is undone afterwards, so the next check starts from matching data.
    InvoiceSaveRequest stale = saved(1, {insert(ServiceC, 5)});
    exec("Update Bills_a Set Amount = 1 Where Bill_id = 1"); // another user's voucher
    EXPECT_EQ(saves().SaveInvoice(stale).refusal, MoneyRefusal::RecordChanged);
    exec("Update Bills_a Set Amount = 0 Where Bill_id = 1");

    // Here the invoice's stamp is fresh, since saved() runs after the update, and only the line's
    // own original is out of date. Both levels are compared.
    LineChange staleLine = change(LineChange::Update, CashBill, 1, 1);
    exec("Update Bills_b Set Qty = 2 Where Bill_id = 1 And Row_id = 1");
    EXPECT_EQ(saves().SaveInvoice(saved(1, {staleLine})).refusal, MoneyRefusal::RecordChanged);
    exec("Update Bills_b Set Qty = 1 Where Bill_id = 1 And Row_id = 1");

    struct Bad {
        const char *what;
        std::function<void(InvoiceSaveRequest &)> spoil;
        MoneyRefusal refusal;
    };
    // Each entry spoils one thing in a valid new cash request. A missing doctor is answered by
    // bill type: InvalidDoctorId for cash, InvalidDoctorName for a company. A discount of 6 on a
    // line of 5 exceeds its gross. Patient 4242 has no row and counts as a changed record. Number
    // 1 is held by the invoice saved at the top.
    const Bad bad[] = {
        {"no doctor", [](InvoiceSaveRequest &q) { q.header.doctorId = 0; }, MoneyRefusal::InvalidDoctorId},
        {"no clinic", [](InvoiceSaveRequest &q) { q.header.clinicId = 0; }, MoneyRefusal::InvalidClinicId},
        {"company without doctor",
         [](InvoiceSaveRequest &q) {
             q.header.billType = CompanyBill;
             q.header.doctorId = 0;
         },
         MoneyRefusal::InvalidDoctorName},
        {"unknown service", [](InvoiceSaveRequest &q) { q.lines = {insert(999, 5)}; }, MoneyRefusal::InvalidProcId},
        {"discount above gross", [](InvoiceSaveRequest &q) { q.lines = {insert(ServiceA, 5, 1, 6)}; },
         MoneyRefusal::InvalidDiscount},
        {"unknown patient", [](InvoiceSaveRequest &q) { q.header.custId = 4242; }, MoneyRefusal::RecordChanged},
        {"no date", [](InvoiceSaveRequest &q) { q.header.billDate = 0; }, MoneyRefusal::IncorrectDate},
        {"bill type 3", [](InvoiceSaveRequest &q) { q.header.billType = 3; }, MoneyRefusal::BadRequest},
        {"typed number in use", [](InvoiceSaveRequest &q) { q.header.newBillId = 1; }, MoneyRefusal::BillIdExists},
    };
    for (const Bad &b : bad) {
        InvoiceSaveRequest q = newCash();
        b.spoil(q);
        const auto before = snapshot();
        EXPECT_EQ(saves().SaveInvoice(q).refusal, b.refusal) << b.what;
        EXPECT_EQ(snapshot(), before) << b.what;
    }

    // A user who may add lines but not edit a saved invoice's header.
    TzSecUsersFormPreviliges addOnly;
    // On the normal invoice screen, Add alone is enough to put a line on a saved invoice, but not
    // to change its doctor or to delete a line. The periodic screens differ: there, a line on a
    // saved invoice needs Edit. Row 3, deleted below, is the line C added under these rights.
    addOnly.ScreenKey = QStringLiteral("Edit_Normal_Invoice");
    addOnly.CanOperate = addOnly.CanAdd = true;
    UserPrivilegeList rights{addOnly};
    UserRights::BindValues(&user, 0, rights);
    EXPECT_TRUE(saves().SaveInvoice(saved(1, {insert(ServiceC, 5)})).ok());
    InvoiceSaveRequest doctor = saved(1);
    doctor.header.doctorId = 2;
    EXPECT_EQ(saves().SaveInvoice(doctor).refusal, MoneyRefusal::NoPermission);
    EXPECT_EQ(saves().SaveInvoice(saved(1, {change(LineChange::Delete, CashBill, 1, 3)})).refusal,
              MoneyRefusal::NoPermission);
    // A first payment typed on a saved invoice changes its header: Edit.
    InvoiceSaveRequest pay = saved(1);
    pay.firstPayment = 10;
    pay.payDate = March10;
    const auto before = snapshot();
    EXPECT_EQ(saves().SaveInvoice(pay).refusal, MoneyRefusal::NoPermission);
    EXPECT_EQ(snapshot(), before);
    // The same request as before passes once Edit is added to the rights, so the missing right was
    // the only thing that stopped it. Its stamp is still good because the refusal wrote nothing.
    TzSecUsersFormPreviliges edit = addOnly;
    edit.CanEdit = true;
    UserRights::BindValues(&user, 0, UserPrivilegeList{edit});
    EXPECT_TRUE(saves().SaveInvoice(pay).ok());
}

TEST_F(MoneySavesTest, ADoctorOrClinicChangeReachesTheVouchers)
{
    InvoiceSaveRequest r = newCash();
    r.lines = checkTwoLines();
    r.firstPayment = 100;
    r.payDate = March10;
    save(r);
    // Vouchers hold a doctor and a clinic of their own, copied from the invoice. A change in the
    // header has to be written to them too, or receipts and invoice would name different doctors.
    InvoiceSaveRequest moved = saved(1);
    moved.header.doctorId = 3;
    moved.header.clinicId = 4;
    save(moved);
    EXPECT_EQ(value("Select Doctor_id From Vouchers").toInt(), 3);
    EXPECT_EQ(value("Select Clinic_id From Vouchers").toInt(), 4);
}

TEST_F(MoneySavesTest, ACompanyInvoiceOwesWhatTheCompanyDoesNotCover)
{
    contractTerms(true);
    InvoiceSaveRequest r = newCash();
    r.header.billType = CompanyBill;
    r.header.contractId = 3;
    r.header.contractClassId = 4;
    // Check 5's first service: price 180, the company 144, the patient 36.
    LineChange line = insert(ServiceA, 180);
    line.line.coDisc = 100; // the server gives the line its share by the terms
    line.line.patDisc = 5; // a company line carries no discount
    r.lines = {line};
    // The VAT is on the whole price: 15 % of 180 is 27, so the total is 207. The company takes
    // 144, and 207 - 144 = 63 is left to the patient. fromRaw counts ten-thousandths, so 630001 is
    // 63.0001, the smallest amount above that.
    r.firstPayment = Currency::fromRaw(630001); // above 36 + 27 of VAT
    r.payDate = March10;
    EXPECT_EQ(saves().SaveInvoice(r).refusal, MoneyRefusal::AmountTooHigh);
    r.firstPayment = 63;
    const InvoiceSaveAnswer a = save(r);
    // The 100 and the 5 sent with the line are both replaced: the company share becomes 144 by the
    // terms, and the patient's discount 0. The payment of 63 then covers the patient's part in
    // full.
    EXPECT_EQ(a.totalCost, Currency(207));
    EXPECT_EQ(a.coDisc, Currency(144));
    EXPECT_EQ(a.patDisc, Currency());
    EXPECT_EQ(a.amount, Currency(63));
    EXPECT_EQ(money(value("Select Pat_disc From Bills_b")), Currency());
    EXPECT_EQ(custMonth(Patient), std::make_pair(Currency(63), Currency(63)));
    EXPECT_EQ(value("Select Contract_id From Bills_a Where Bill_type = 2").toInt(), 3);

    // Neither a price below the contract's nor a share beyond the line is
    // taken: the line is the contract's 90, and with the visit's bear, 63
    // with its VAT, past the 50 of the class, the company takes all of it.
    LineChange tooMuch = insert(ServiceB, 10, 1, {}, 0);
    tooMuch.line.coDisc = 11;
    save(saved(1, {tooMuch}, CompanyBill));
    EXPECT_EQ(money(value("Select Unit_price From Bills_b Where Proc_id = 941")), Currency(90));
    EXPECT_EQ(money(value("Select Co_disc From Bills_b Where Proc_id = 941")), Currency(90));
}

// With DateTime_allowed off (the default: the screens do not let a receipt's
// date or time be typed) the server dates what it writes by its own clock, in
// the working calendar with its adjustment, whatever the request carries, a
// date that is no day included: a new invoice, its first payment, a new
// voucher; an edited voucher keeps its own date and time.
TEST_F(MoneySavesTest, WithTypedDatesOffTheServerDatesInvoicesAndReceipts)
{
    // Each calendar runs on a fresh database. The second writes Hijri dates with an adjustment of
    // one day, so the expected date comes from days::DateOf instead of a literal. Settings 146 and
    // 147 are removed before the calendar's own rows are inserted.
    for (const moneytest::Calendar &c : {moneytest::Calendar{"Gregorian", false, 0},
                                         moneytest::Calendar{"HijriAdjusted", true, 1}}) {
        SCOPED_TRACE(c.name);
        resetDatabase();
        allowTypedDates(false);
        exec("Delete From Settings Where Setting_id In (146, 147)");
        exec(moneytest::CalendarSettingsSql(c));
        setToday(20240320);
        const int today = days::DateOf(QDate(2024, 3, 20).toJulianDay(), c.hijri, c.adjust);
        const auto when = [&](const char *tsql) {
            const auto row = exec(tsql).rows.value(0);
            return std::make_tuple(row.value(0).toInt(), row.value(1).toInt(), row.value(2).toInt());
        };

        // None of these values may be stored, nor may they cause a refusal: the invoice's day and
        // time differ from the clock's, 20240230 is not a day and 2575 is not a time. The rows
        // must carry the clock's day and 930.
        InvoiceSaveRequest r = newCash();
        r.header.billDate = 20240301;
        r.header.billTime = 1515;
        r.lines = {insert(ServiceA, 200, 1, 0, 0)};
        r.firstPayment = 50;
        r.payDate = 20240230; // no day
        r.payTime = 2575;     // no time
        const InvoiceSaveAnswer a = save(r);
        ASSERT_TRUE(a.ok());
        EXPECT_EQ(when("Select Bill_date, Bill_time, iAdjust From Bills_a"), std::make_tuple(today, 930, c.adjust));
        EXPECT_EQ(when("Select Trans_date, Trans_time, iAdjust From Vouchers Where Trans_type = 0"),
                  std::make_tuple(today, 930, c.adjust));

        finance::VoucherRecord v;
        v.transType = finance::Deposit;
        v.transDate = 20231231;
        v.transTime = 800;
        v.credits = 70;
        // Without a stamp in the second place the voucher is a new one and gets its number from
        // the server. The edit further down passes the stored stamp there together with transId.
        const finance::VoucherSaveAnswer deposit = saves().SaveVoucher({v, {}, Currency(-1)});
        ASSERT_TRUE(deposit.ok()) << deposit.message.toStdString();
        EXPECT_EQ(when("Select Trans_date, Trans_time, iAdjust From Vouchers Where Trans_type = 3"),
                  std::make_tuple(today, 930, c.adjust));
        // Edited a day later with another date: the voucher keeps its own.
        setToday(20240321);
        const auto stored = exec("Select Trans_date, Cust_id, Debits, Credits, Pay_method, Deleted From Vouchers "
                                 "Where Trans_type = 3")
                                .rows.value(0);
        // The edit sends January 5 while the clock stands at March 21, and the voucher must keep
        // March 20: neither the request's date nor the day of the edit counts. The credit does
        // change, from 70 to 80, and the ledgers follow in the month the voucher already has.
        v.transId = deposit.transId;
        v.transDate = 20240105;
        v.credits = 80;
        const finance::VoucherSaveAnswer edited = saves().SaveVoucher(
            {v,
             finance::VoucherStamp{stored.value(0).toInt(), money(stored.value(1)).units(), money(stored.value(2)),
                                   money(stored.value(3)), stored.value(4).toInt(), stored.value(5).toBool(), {}},
             Currency(-1)});
        ASSERT_TRUE(edited.ok()) << edited.message.toStdString();
        EXPECT_EQ(when("Select Trans_date, Trans_time, iAdjust From Vouchers Where Trans_type = 3"),
                  std::make_tuple(today, 930, c.adjust));
        EXPECT_EQ(money(value("Select Credits From Vouchers Where Trans_type = 3")), Currency(80));
        expectLedgersAsRebuilt();
    }
}

// With DateTime_allowed on the request's date and time are written, and a
// date that is no day, an adjustment beyond the settings' or a time that is
// no time of day is refused with nothing written.
TEST_F(MoneySavesTest, WithTypedDatesOnTheRequestsAreCheckedAndKept)
{
    setToday(20240320);
    finance::VoucherRecord v;
    v.transType = finance::Deposit;
    v.transDate = 20240301;
    v.transTime = 1515;
    v.credits = 70;
    struct Bad
    {
        int date, time, adjust;
        MoneyRefusal refusal;
    };
    // The first two dates name a 30th that their month does not have. The third date is a day, but
    // its adjustment of 3 goes too far. In the last one the date is good and the time fails, with
    // hour 24 and minute 60 both out of range, so the answer is BadRequest and not IncorrectDate.
    for (const Bad &bad : {Bad{20240230, 1515, 0, MoneyRefusal::IncorrectDate},
                           Bad{14450830, 1515, 0, MoneyRefusal::IncorrectDate},
                           Bad{14450801, 1515, 3, MoneyRefusal::IncorrectDate},
                           Bad{20240301, 2460, 0, MoneyRefusal::BadRequest}}) {
        finance::VoucherRecord wrong = v;
        wrong.transDate = bad.date;
        wrong.transTime = bad.time;
        wrong.iAdjust = bad.adjust;
        EXPECT_EQ(saves().SaveVoucher({wrong, {}, Currency(-1)}).refusal, bad.refusal) << bad.date << " " << bad.time;
    }
    EXPECT_EQ(value("Select Count(*) From Vouchers").toInt(), 0);
    ASSERT_TRUE(saves().SaveVoucher({v, {}, Currency(-1)}).ok());
    EXPECT_EQ(value("Select Trans_date || ' ' || Trans_time From Vouchers").toString(), QStringLiteral("20240301 1515"));
}

// A company invoice is saved new, or takes a line, only on a day its contract
// covers, read as real days in either calendar; one already saved keeps its
// lines' changes.
TEST_F(MoneySavesTest, ACompanyInvoiceOnlyOnADayItsContractCovers)
{
    // The contract runs from 20240101 and now stops on 20240315. The stop is its last good day:
    // the 15th is accepted below and the 16th refused, as is the day before the start.
    contractTerms(true);
    exec("Update company_Contracts Set Date_Stop = 20240315 Where Contract_id = 3");
    const auto company = [&](int date, int adjust) {
        InvoiceSaveRequest r = newCash();
        r.header.billType = CompanyBill;
        r.header.contractId = 3;
        r.header.contractClassId = 4;
        r.header.billDate = date;
        r.header.iAdjust = adjust;
        r.lines = {insert(ServiceA, 180)};
        return saves().SaveInvoice(r);
    };
    // The same two days as a Hijri calendar with an adjustment of 1 writes them. Their year is
    // several hundred below 2024, so comparing the integers with the contract's dates would give a
    // wrong answer; both have to be turned into real days first.
    const int march16 = days::DateOf(QDate(2024, 3, 16).toJulianDay(), true, 1);
    const int march15 = days::DateOf(QDate(2024, 3, 15).toJulianDay(), true, 1);
    for (const auto &[date, adjust] : {std::pair{20240316, 0}, std::pair{20231231, 0}, std::pair{march16, 1}}) {
        const InvoiceSaveAnswer refused = company(date, adjust);
        EXPECT_EQ(refused.refusal, MoneyRefusal::ContractNotInForce) << date;
        EXPECT_EQ(refused.message, QStringLiteral("The contract is not in force on the invoice's date."));
    }
    EXPECT_EQ(value("Select Count(*) From Bills_a").toInt(), 0);
    ASSERT_TRUE(company(march15, 1).ok());
    ASSERT_TRUE(company(March10, 0).ok());
    // Its last day passed, the invoice of the 10th still takes a line.
    setToday(20240320);
    // Invoice 2 is the one of March 10, the second that was accepted. Its own date lies inside the
    // contract, and that counts, not the clock's March 20.
    save(saved(2, {insert(ServiceB, 90)}, CompanyBill));
    EXPECT_EQ(value("Select Count(*) From Bills_b Where Bill_type = 2 And Bill_id = 2").toInt(), 2);
    // With the dates the server's own, after the stop nothing is taken.
    allowTypedDates(false);
    // The request still says March 10, but the server now dates the invoice by its clock, March
    // 20, which is five days past the stop. The count below stays at the two invoices accepted
    // earlier.
    EXPECT_EQ(company(March10, 0).refusal, MoneyRefusal::ContractNotInForce);
    EXPECT_EQ(value("Select Count(*) From Bills_a").toInt(), 2);
}

TEST_F(MoneySavesTest, APeriodicLineWithACompletedSessionStays)
{
    setToday(March10);
    InvoiceSaveRequest r = newCash();
    r.header.isPeriodic = true;
    r.lines = {insert(ServiceA, 100, 2), insert(ServiceB, 35)};
    save(r);
    // Status 2 marks a session as given. It is set directly in the table, so the line's
    // Completed_Num does not know of it yet; the saves below have to count the sessions
    // themselves.
    exec("Update Bills_C Set Status = 2 Where Bill_id = 1 And Proc_Row_id = 1 And Row_id = 1");
    EXPECT_EQ(saves().SaveInvoice(saved(1, {change(LineChange::Delete, CashBill, 1, 1)})).refusal,
              MoneyRefusal::CompletedSessions);
    // Raising the quantity adds the missing sessions only, planned from the
    // server's day of the save.
    setToday(20240320);
    // Going from 2 to 3 keeps the sessions of March 10 and 11 and adds one on the clock's day,
    // March 20 at 9:30, instead of going on from the 11th. The same save brings Completed_Num to
    // 1.
    LineChange more = change(LineChange::Update, CashBill, 1, 1);
    more.line.qty = 3;
    save(saved(1, {more}));
    EXPECT_EQ(value("Select Count(*) From Bills_C Where Proc_Row_id = 1").toInt(), 3);
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Proc_Row_id = 1 And Row_id = 1").toInt(), 20240310);
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Proc_Row_id = 1 And Row_id = 2").toInt(), 20240311);
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Proc_Row_id = 1 And Row_id = 3").toInt(), 20240320);
    EXPECT_EQ(value("Select Bill_time From Bills_C Where Proc_Row_id = 1 And Row_id = 3").toInt(), 930);
    EXPECT_EQ(value("Select Completed_Num From Bills_b Where Row_id = 1").toInt(), 1);
    // Not below the sessions given; lowered, the planned sessions beyond go.
    exec("Update Bills_C Set Status = 2 Where Bill_id = 1 And Proc_Row_id = 1 And Row_id = 2");
    // Two sessions are given by now, so a quantity of 1 is refused and 2 is the lowest that
    // passes. It removes the planned third session and completes the line, because nothing is left
    // to give.
    LineChange fewer = change(LineChange::Update, CashBill, 1, 1);
    fewer.line.qty = 1;
    EXPECT_EQ(saves().SaveInvoice(saved(1, {fewer})).refusal, MoneyRefusal::QtyBelowCompleted);
    EXPECT_EQ(value("Select Qty From Bills_b Where Row_id = 1").toInt(), 3) << "nothing written";
    fewer = change(LineChange::Update, CashBill, 1, 1);
    fewer.line.qty = 2;
    save(saved(1, {fewer}));
    EXPECT_EQ(value("Select Count(*) From Bills_C Where Proc_Row_id = 1").toInt(), 2);
    EXPECT_EQ(value("Select Count(*) From Bills_C Where Proc_Row_id = 1 And Status = 0").toInt(), 0);
    EXPECT_EQ(value("Select IsCompleted From Bills_b Where Row_id = 1").toInt(), 1);
}

// Vouchers.
class VoucherSaves : public MoneySavesTest
{
protected:
    // Every voucher test starts with invoice 1 of 200 on March 10, so 200 is what may be
    // collected. The ratio is set to 0 after the base SetUp, which would put it back to 15.
    void SetUp() override
    {
        MoneySavesTest::SetUp();
        setTaxRatio(0);
        InvoiceSaveRequest r = newCash();
        r.lines = {insert(ServiceA, 200, 1, 0, 0)}; // 200 due, no VAT
        save(r);
    }
    finance::VoucherSaveAnswer saveVoucher(const finance::VoucherRecord &v,
                                           std::optional<finance::VoucherStamp> original = {})
    {
        return saves().SaveVoucher({v, original, Currency(-1)});
    }
    // Patient vouchers point to invoice 1, the others to no invoice. The side of the amount
    // depends on the kind: the tests give a collecting voucher and a deposit as credits, a draw
    // and an outlay as debits, and an adjustment on either side.
    static finance::VoucherRecord voucher(int kind, Currency debits, Currency credits, int payMethod = finance::Cash)
    {
        finance::VoucherRecord v;
        v.transType = kind;
        v.transDate = March10;
        v.billType = finance::IsPatientVoucher(kind) ? CashBill : 0;
        v.billId = finance::IsPatientVoucher(kind) ? 1 : 0;
        v.debits = debits;
        v.credits = credits;
        v.payMethod = payMethod;
        return v;
    }
    finance::VoucherStamp stampOf(int kind, int id)
    {
        const auto v = exec("Select Trans_date, Cust_id, Debits, Credits, Pay_method, Deleted From Vouchers Where "
                            "Trans_type = ? And Trans_id = ?",
                            {kind, id})
                           .rows.value(0);
        return {v.value(0).toInt(), money(v.value(1)).units(), money(v.value(2)), money(v.value(3)),
                v.value(4).toInt(), v.value(5).toBool(), {}};
    }
    Currency amount() { return stamp(CashBill, 1).amount; }
    // The box sees a voucher from the other side: the credits of a collecting voucher appear as
    // cash debits, and the debits of a draw or a refund as cash credits. With no row for March,
    // both helpers answer 0.
    Currency cashDebits() { return money(value("Select Trans_debits From Cash_ledger Where Month_id = 3")); }
    Currency cashCredits() { return money(value("Select Trans_credits From Cash_ledger Where Month_id = 3")); }
};

TEST_F(VoucherSaves, CollectingEditedFromCashHundredToSixtyThenToCheque)
{
    const auto first = saveVoucher(voucher(finance::Collecting, {}, 100));
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    EXPECT_EQ(first.transId, 1);
    EXPECT_EQ(first.custId, Patient);
    EXPECT_EQ(amount(), Currency(100));
    EXPECT_EQ(custMonth(Patient).second, Currency(100));
    EXPECT_EQ(cashDebits(), Currency(100));

    // An edit replaces the voucher instead of adding to it: 100 is taken back and 60 posted.
    // Amount and both ledgers show 60, and the patient still owes 200 - 60 = 140.
    finance::VoucherRecord sixty = voucher(finance::Collecting, {}, 60);
    sixty.transId = 1;
    ASSERT_TRUE(saveVoucher(sixty, stampOf(0, 1)).ok());
    EXPECT_EQ(amount(), Currency(60));
    EXPECT_EQ(custMonth(Patient).second, Currency(60));
    EXPECT_EQ(totals(Patient), std::make_pair(Currency(140), Currency()));
    EXPECT_EQ(cashDebits(), Currency(60));

    finance::VoucherRecord cheque = sixty;
    // Only the cash side moves with the method of payment: the cash ledger drops from 60 to 0,
    // while the patient's credit of 60 stays, since the debt is paid either way.
    cheque.payMethod = finance::Cheque;
    cheque.checkId = QStringLiteral("77");
    cheque.checkDate = 20240401;
    cheque.checkBank = QStringLiteral("بنك");
    ASSERT_TRUE(saveVoucher(cheque, stampOf(0, 1)).ok());
    EXPECT_EQ(cashDebits(), Currency()) << "a cheque leaves the cash ledger";
    EXPECT_EQ(custMonth(Patient).second, Currency(60));

    // The edit may keep the whole due amount; more is refused.
    cheque.credits = 200;
    // The limit of an edit is what the invoice still lacks plus the voucher's own old amount: 140
    // + 60 = 200. After this save it is 0 + 200, so 201 is still one too many.
    EXPECT_TRUE(saveVoucher(cheque, stampOf(0, 1)).ok());
    cheque.credits = 201;
    EXPECT_EQ(saveVoucher(cheque, stampOf(0, 1)).refusal, MoneyRefusal::AmountTooHigh);
    // A stale stamp is refused.
    finance::VoucherStamp stale = stampOf(0, 1);
    stale.credits = 5;
    // The amount is still 201 here, so the answer RecordChanged shows that the stamp is compared
    // before the limit is checked.
    EXPECT_EQ(saveVoucher(cheque, stale).refusal, MoneyRefusal::RecordChanged);
    expectLedgersAsRebuilt();
}

TEST_F(VoucherSaves, DrawAgainstTheCashOfItsDate)
{
    // The 400 deposited is all the box holds on that date, so a draw of 500 is refused and one of
    // 400 empties it. Lowering the draw to 350 must then pass although the box stands at 0.
    ASSERT_TRUE(saveVoucher(voucher(finance::Deposit, {}, 400)).ok());
    EXPECT_EQ(saveVoucher(voucher(finance::Draw, 500, {})).refusal, MoneyRefusal::NotEnoughCash);
    const auto drawn = saveVoucher(voucher(finance::Draw, 400, {}));
    ASSERT_TRUE(drawn.ok()) << drawn.message.toStdString();
    EXPECT_EQ(cashCredits(), Currency(400));
    // Editing that draw counts its own 400 as still in the box.
    finance::VoucherRecord less = voucher(finance::Draw, 350, {});
    less.transId = drawn.transId;
    EXPECT_TRUE(saveVoucher(less, stampOf(finance::Draw, drawn.transId)).ok());
    EXPECT_EQ(cashCredits(), Currency(350));
    expectLedgersAsRebuilt();
}

TEST_F(VoucherSaves, ADrawRaisedMustFitTheCashItLeftButLoweredAlwaysFits)
{
    ASSERT_TRUE(saveVoucher(voucher(finance::Deposit, {}, 400)).ok());
    const auto drawn = saveVoucher(voucher(finance::Draw, 300, {}));
    ASSERT_TRUE(drawn.ok()) << drawn.message.toStdString();
    // 100 left in the box: the old 300 still counts as drawn for a raise.
    finance::VoucherRecord more = voucher(finance::Draw, 350, {});
    more.transId = drawn.transId;
    // Raised to 350, the draw is measured against the 100 left in the box, not against 100 + 300,
    // and is refused. Lowered to 250 it takes no new cash, so it passes whatever the box holds.
    EXPECT_EQ(saveVoucher(more, stampOf(finance::Draw, drawn.transId)).refusal, MoneyRefusal::NotEnoughCash);
    EXPECT_EQ(cashCredits(), Currency(300));
    finance::VoucherRecord less = voucher(finance::Draw, 250, {});
    less.transId = drawn.transId;
    EXPECT_TRUE(saveVoucher(less, stampOf(finance::Draw, drawn.transId)).ok());
    EXPECT_EQ(cashCredits(), Currency(250));
    expectLedgersAsRebuilt();
}

TEST_F(VoucherSaves, AdjustmentRefundAndTheirRefusals)
{
    // An adjustment on the debit side raises the debt: Amount becomes -50 and 200 + 50 = 250 is
    // due. No money changes hands, so the cash ledger does not even get a row. Filling both sides
    // at once is refused.
    const auto adjust = saveVoucher(voucher(finance::Adjustment, 50, {}));
    ASSERT_TRUE(adjust.ok()) << adjust.message.toStdString();
    EXPECT_EQ(custMonth(Patient), std::make_pair(Currency(250), Currency())) << "200 of the invoice, 50 adjusted";
    EXPECT_EQ(amount(), Currency(-50));
    EXPECT_EQ(value("Select Count(*) From Cash_ledger").toInt(), 0) << "no cash";
    EXPECT_EQ(saveVoucher(voucher(finance::Adjustment, 50, 50)).refusal, MoneyRefusal::DebitsOrCredits);

    EXPECT_EQ(saveVoucher(voucher(finance::Outlay, 10, {})).refusal, MoneyRefusal::AmountTooHigh)
        << "nothing was overpaid";
    // The 250 collected brings Amount from -50 to 200, and the credit of 30 to 230, which is 30
    // above the invoice's net. This surplus is the most that a refund may pay back.
    ASSERT_TRUE(saveVoucher(voucher(finance::Collecting, {}, 250)).ok());
    ASSERT_TRUE(saveVoucher(voucher(finance::Adjustment, {}, 30)).ok());
    // 30 paid beyond the net: 40 is refused, 30 refunded from the cash box.
    EXPECT_EQ(saveVoucher(voucher(finance::Outlay, 40, {})).refusal, MoneyRefusal::AmountTooHigh);
    EXPECT_TRUE(saveVoucher(voucher(finance::Outlay, 30, {})).ok());
    EXPECT_EQ(cashCredits(), Currency(30));

    finance::VoucherRecord orphan = voucher(finance::Collecting, {}, 1);
    orphan.billId = 0;
    EXPECT_EQ(saveVoucher(orphan).refusal, MoneyRefusal::SourceMissing);
    finance::VoucherRecord typed = voucher(finance::Deposit, {}, 1);
    // A typed number is kept while it is free, so the first save takes 7. The second call carries
    // no stamp and is therefore a new voucher again, which finds its number in use.
    typed.transId = 7;
    ASSERT_TRUE(saveVoucher(typed).ok());
    EXPECT_EQ(saveVoucher(typed).refusal, MoneyRefusal::VoucherIdExists);
    expectLedgersAsRebuilt();
}

TEST_F(VoucherSaves, TheRightsOfTheVoucherScreens)
{
    TzSecUsersFormPreviliges addOnly;
    addOnly.ScreenKey = QStringLiteral("Voucher_Collect");
    addOnly.CanOperate = addOnly.CanAdd = true;
    TzSecUsersFormPreviliges none;
    // The deposit screen is listed with no right at all, and that is what refuses the deposit. A
    // screen missing from the list would not be refused, as the saves under an empty list show.
    none.ScreenKey = QStringLiteral("Voucher_Deposit");
    UserRights::BindValues(&user, 0, {addOnly, none});
    const auto saved = saveVoucher(voucher(finance::Collecting, {}, 10));
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    // The same screen and the same user, but Add covers new vouchers only: changing the 10 to 20
    // needs more and is refused.
    finance::VoucherRecord edit = voucher(finance::Collecting, {}, 20);
    edit.transId = saved.transId;
    EXPECT_EQ(saveVoucher(edit, stampOf(finance::Collecting, saved.transId)).refusal, MoneyRefusal::NoPermission);
    EXPECT_EQ(saveVoucher(voucher(finance::Deposit, {}, 10)).refusal, MoneyRefusal::NoPermission);
}

TEST_F(VoucherSaves, ARefundTheCashBoxCannotPayIsRefusedWhole)
{
    // A cheque collection puts no cash in the box; a cash refund then would
    // take the month below zero.
    finance::VoucherRecord cheque = voucher(finance::Collecting, {}, 200, finance::Cheque);
    cheque.checkId = QStringLiteral("1");
    cheque.checkDate = March10;
    cheque.checkBank = QStringLiteral("B");
    ASSERT_TRUE(saveVoucher(cheque).ok());
    // The cheque of 200 settles the net, and the credit of 50 makes the invoice overpaid by 50, so
    // the refund is within its limit. What stops it is the box, which holds 0 and would go to -50.
    ASSERT_TRUE(saveVoucher(voucher(finance::Adjustment, {}, 50)).ok());
    const auto before = snapshot();
    EXPECT_EQ(saveVoucher(voucher(finance::Outlay, 50, {})).refusal, MoneyRefusal::CashBoxRefused);
    EXPECT_EQ(snapshot(), before);
}

// Every step of every save, failing in turn, leaves every table as it was.
TEST_F(MoneySavesTest, AFailureAtAnyStepChangesNothing)
{
    const auto paid = [&] {
        InvoiceSaveRequest r = newCash();
        r.lines = checkTwoLines();
        r.firstPayment = 146;
        r.payDate = March10;
        return r;
    };
    // The lambdas build their requests when they run, not here. setUp and run are repeated on
    // fresh databases, so stamps and lines have to be read from the database of that moment.
    const FailureScenario scenarios[] = {
        {"a new invoice with its first payment", [] {}, [&] { return saves().SaveInvoice(paid()).ok(); }},
        {"a saved invoice changed and renumbered", [&] { save(paid()); },
         [&] {
             InvoiceSaveRequest r = saved(1, {change(LineChange::Delete, CashBill, 1, 1), insert(ServiceC, 7)});
             r.header.newBillId = 9;
             r.header.doctorId = 5;
             return saves().SaveInvoice(r).ok();
         }},
        {"an emptied invoice closed",
         [&] {
             save(paid());
             save(saved(1, {change(LineChange::Delete, CashBill, 1, 1), change(LineChange::Delete, CashBill, 1, 2)}));
         },
         [&] { return saves().CloseInvoice({CashBill, 1, stamp(CashBill, 1), March10, 0, 0}).ok(); }},
        {"a collecting voucher moved to another month", [&] { save(paid()); },
         [&] {
             // The stamp is written out by hand and describes voucher 1 as paid() left it: March
             // 10, no debits, 146 in cash. The edit lowers it to 100 and moves it to April, so two
             // months are posted, and a failure between them must bring March back as well.
             finance::VoucherRecord v;
             v.transType = finance::Collecting;
             v.transId = 1;
             v.transDate = 20240415;
             v.credits = 100;
             const finance::VoucherStamp st{March10, Patient, {}, 146, finance::Cash, false, {}};
             return saves().SaveVoucher({v, st, Currency(-1)}).ok();
         }},
    };
    for (const FailureScenario &s : scenarios)
        expectNothingHalfDone(s);
}

TEST_F(MoneySavesTest, SessionsSavingAtOnceTakeDistinctNumbers)
{
    // Eight threads with a connection each save six invoices with a payment and six deposits, 48
    // of each in all. Four threads share each patient, so they also compete for the same ledger
    // rows, not only for the numbers.
    constexpr int Sessions = 8;
    constexpr int Each = 6;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < Sessions; ++s)
        threads.emplace_back([&, s] {
            QString error;
            auto conn = sql::SqlConnection::open(file, &error);
            // A thread without a connection counts all its rounds as failed, so the total checked
            // after the join cannot pass with work left undone.
            if (!conn) {
                failures += Each;
                return;
            }
            MoneySaves own(*conn, user);
            for (int i = 0; i < Each; ++i) {
                InvoiceSaveRequest r = newCash(s % 2 ? 1001 : 1002);
                r.lines = checkTwoLines();
                // This is below the net of both patients, 146 for the one and 125 for the citizen,
                // so no payment is refused for its amount.
                r.firstPayment = 100;
                r.payDate = March10;
                const InvoiceSaveAnswer a = own.SaveInvoice(r);
                finance::VoucherRecord d;
                d.transType = finance::Deposit;
                d.transDate = March10;
                d.credits = 5;
                if (!a.ok() || !own.SaveVoucher({d, {}, Currency(-1)}).ok())
                    ++failures;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    const auto ids = [&](const char *tsql) {
        QList<int> out;
        for (const auto &row : exec(tsql).rows)
            out << row.value(0).toInt();
        return out;
    };
    QList<int> expected;
    for (int i = 1; i <= Sessions * Each; ++i)
        expected << i;
    // The numbers must be 1 to 48 with no gap and no duplicate, in the invoices and in each type
    // of voucher on its own. Two sessions that read the same highest number and both used it would
    // show up here.
    EXPECT_EQ(ids("Select Bill_id From Bills_a Where Bill_type = 1 Order By 1"), expected);
    EXPECT_EQ(ids("Select Trans_id From Vouchers Where Trans_type = 0 Order By 1"), expected);
    EXPECT_EQ(ids("Select Trans_id From Vouchers Where Trans_type = 3 Order By 1"), expected);
    // Each invoice has rows 1 and 2 and nothing more. A line written under the invoice of another
    // session would appear as a row 3.
    EXPECT_EQ(value("Select Count(*) From Bills_b Where Row_id = 2").toInt(), Sessions * Each);
    EXPECT_EQ(value("Select Max(Row_id) From Bills_b").toInt(), 2);
    expectLedgersAsRebuilt();
}


// Periodic procedures: sessions, their completion and the end of a course.
class PeriodicSaves : public MoneySavesTest
{
protected:
    // Sessions are planned from the server's day, so the clock is fixed at March 10. Without it,
    // the dates expected below would change with the day of the run.
    void SetUp() override
    {
        MoneySavesTest::SetUp();
        setToday(March10);
    }
    // A periodic cash invoice with one line of `qty` sessions planned from March 10.
    int periodicInvoice(int qty, Currency price, Currency discount, Currency ratio, int type = CashBill)
    {
        // For a company bill the contract is created at the first call only, because a second
        // contractTerms would insert the same contract again. The line is row 1 of the invoice,
        // which complete() relies on.
        InvoiceSaveRequest r = newCash();
        r.header.billType = type;
        r.header.isPeriodic = true;
        LineChange line = insert(ServiceA, price, qty, discount, ratio);
        if (type == CompanyBill) {
            // Under the contract's terms, its day bear a maximum: no complement line.
            if (value("Select Count(*) From Contract_Classes Where Contract_id = 3").toInt() == 0)
                contractTerms(true);
            r.header.contractId = 3;
            r.header.contractClassId = 4;
            line.line.patDisc = {};
        }
        r.lines = {line};
        return save(r).billId;
    }
    // Completes a session of row 1, dated March 20 at 10:15. That is not one of the planned days,
    // so the date it was given and the date it was planned for can be told apart. The last
    // argument names the screen whose rights are asked.
    SessionAnswer complete(int bill, int session, int type = CashBill,
                           const char *screen = "FollowUp_PeriodicProcs")
    {
        return saves().CompleteSession(
            {type, bill, 1, session, 20240320, 1015, QString::fromLatin1(screen)});
    }
    // Bills_C rows of the line by status.
    int sessions(int bill, int status, int type = CashBill)
    {
        return value("Select Count(*) From Bills_C Where Bill_type = ? And Bill_id = ? And Status = ?",
                     {type, bill, status})
            .toInt();
    }
    // Binds a list that holds this one screen. Other screens are then unlisted, which leaves them
    // unrestricted.
    void grant(const char *key, bool open, bool add, bool edit, bool del)
    {
        TzSecUsersFormPreviliges p;
        p.ScreenKey = QString::fromLatin1(key);
        p.CanOperate = open;
        p.CanAdd = add;
        p.CanEdit = edit;
        p.CanDel = del;
        UserRights::BindValues(&user, 0, UserPrivilegeList{p});
    }
};

TEST_F(PeriodicSaves, CompletingSessionsRecountsTheLineOfItsOwnInvoice)
{
    // Cash and company invoices are numbered separately, so both get 1. Their sessions differ only
    // in Bill_type, and a statement that left it out would complete the session of the other
    // invoice too.
    const int cash = periodicInvoice(3, 100, {}, 0);
    const int company = periodicInvoice(3, 100, {}, 0, CompanyBill);
    ASSERT_EQ(cash, company) << "a cash and a company invoice of one number";
    EXPECT_EQ(sessions(cash, SessionPlanned), 3);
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
        // Session 2 is completed and cannot move, February 31 is no day, and the planned session 3
        // goes to April 1. Session 2 must keep its planned March 11, since the day it was given is
        // held apart in Date_Act.
        return saves().RedateSession({CashBill, cash, 1, session, date, 0, {}});
    };
    EXPECT_EQ(redate(2, 20240401).refusal, MoneyRefusal::RecordChanged);
    EXPECT_EQ(redate(3, 20240231).refusal, MoneyRefusal::IncorrectDate);
    ASSERT_TRUE(redate(3, 20240401).ok());
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Bill_type = 1 And Row_id = 3").toInt(), 20240401);
    EXPECT_EQ(value("Select Bill_date From Bills_C Where Bill_type = 1 And Row_id = 2").toInt(), March10 + 1);
    ASSERT_TRUE(complete(cash, 1).ok());
    // Sessions may be completed in any order, here 2, 1, 3. The line is complete when the count
    // reaches its quantity of 3.
    a = complete(cash, 3);
    EXPECT_EQ(a.completedNum, 3);
    EXPECT_TRUE(a.isCompleted);
    const auto line = exec("Select Completed_Num, IsCompleted From Bills_b Where Bill_type = 1").rows.value(0);
    EXPECT_EQ(line.value(0).toInt(), 3);
    EXPECT_TRUE(line.value(1).toBool());
    EXPECT_EQ(value("Select IsCompleted From Bills_b Where Bill_type = 2").toInt(), 0);

    // The recount counts what is stored: a session completed elsewhere too.
    exec("Update Bills_C Set Status = 2 Where Bill_type = 2 And Row_id = 1");
    // One session was set in the table and one is completed here, so 2 of 3 are given. A counter
    // that was only raised by one would answer 1.
    a = complete(company, 3, CompanyBill, "Edit_InsurPeriodic_Invoice");
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_EQ(a.completedNum, 2);
    EXPECT_FALSE(a.isCompleted);

    // The right of the asking screen; an unknown screen is refused.
    grant("Edit_Normal_PeriodicProcs", true, true, false, true);
    // Two different refusals: Edit_Normal_Invoice is not a screen this call accepts, and
    // Edit_Normal_PeriodicProcs is bound here without Edit.
    EXPECT_EQ(complete(company, 2, CompanyBill, "Edit_Normal_Invoice").refusal, MoneyRefusal::NoPermission);
    EXPECT_EQ(complete(company, 2, CashBill, "Edit_Normal_PeriodicProcs").refusal, MoneyRefusal::NoPermission);
    // The follow-up list completes a session with its Edit right: Open alone,
    // or every other right, is refused.
    grant("FollowUp_PeriodicProcs", true, false, false, false);
    EXPECT_EQ(complete(company, 2, CompanyBill).refusal, MoneyRefusal::NoPermission);
    grant("FollowUp_PeriodicProcs", false, true, false, true);
    EXPECT_EQ(complete(company, 2, CompanyBill).refusal, MoneyRefusal::NoPermission);
    EXPECT_EQ(sessions(company, SessionCompleted, CompanyBill), 2);
}

struct CourseCase {
    const char *what;
    bool classPatient;
    Currency discount, ratio;
    int taxBase; // 270 before deduction, 271 after
    const char *total, *patDisc, *vat, *ledger;
};

TEST_F(PeriodicSaves, EndingACourseCutsTheLineAndTheHeaderInOneSave)
{
    // Ten sessions at 100, four of them given. First case: 1000 - 100 = 900 before and 400 - 40 =
    // 360 after, so -540. Second: the VAT is 150 and then 60, 1050 before and 460 - 40 = 420
    // after, so -630. Third: the typed 200 is 20 a session, of which 80 stay, 800 before and 400 -
    // 80 = 320 after, so -480.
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
        // With a class, the discount of the cut line is 10 % of what remains, 40 of 400. Without
        // one, the discount typed for ten sessions is shared out over the four that were given.
        if (c.classPatient)
            for (const char *s : {"Update Customers Set Class_id = 3 Where Cust_id = 1001",
                                  "Insert Into Classes_cost (Class_id, Proc_id, Group_id, Pat_disc) Values (3, 940, 2, "
                                  "10)"})
                exec(s);
        const int bill = periodicInvoice(10, 100, c.discount, c.ratio);
        const Currency netBefore = custMonth(Patient).first;
        for (int k : {1, 2, 4, 7})
            ASSERT_TRUE(complete(bill, k).ok());
        const auto before = snapshot();
        // Every right but Edit is refused, and Edit with Open is enough. The rights outlive
        // resetDatabase, so the next case begins with this list, and its calls of complete()
        // depend on the Edit right granted below.
        grant("FollowUp_PeriodicProcs", true, true, false, true);
        EXPECT_EQ(saves().EndCourse({CashBill, bill, 1, 10}).refusal, MoneyRefusal::NoPermission);
        grant("FollowUp_PeriodicProcs", true, false, true, false);
        EXPECT_EQ(saves().EndCourse({CashBill, bill, 1, 9}).refusal, MoneyRefusal::RecordChanged)
            << "a quantity read before a change";
        EXPECT_EQ(snapshot(), before);

        // The last value is the quantity the client has read. It is compared with the stored one,
        // which is why 9 was refused above: a course that changed in the meantime is not cut.
        const SessionAnswer a = saves().EndCourse({CashBill, bill, 1, 10});
        ASSERT_TRUE(a.ok()) << a.message.toStdString();
        EXPECT_TRUE(a.changed);
        EXPECT_EQ(a.ledgerDelta, m(c.ledger));
        // The six sessions not given are marked as deleted and stay in the table, so together with
        // the four completed ones they still make the ten that were planned.
        EXPECT_EQ(sessions(bill, SessionDeleted), 6);
        EXPECT_EQ(sessions(bill, SessionCompleted), 4);
        const auto line = exec("Select Qty, Completed_Num, Pat_disc, IsCompleted From Bills_b").rows.value(0);
        EXPECT_EQ(line.value(0).toInt(), 4);
        EXPECT_EQ(line.value(1).toInt(), 4);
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
        // The quantity is 4 by now and no planned session is left. A second request is no error:
        // it answers ok with changed false, writes nothing and posts nothing twice.
        const SessionAnswer again = saves().EndCourse({CashBill, bill, 1, 4});
        EXPECT_TRUE(again.ok());
        EXPECT_FALSE(again.changed);
        EXPECT_EQ(snapshot(), after);
    }
}

TEST_F(PeriodicSaves, OnlyACashCourseWithSessionsLeftIsEnded)
{
    // A company course cannot be ended by this call, even with the right line and quantity, so the
    // refusal is BadRequest and not RecordChanged.
    const int company = periodicInvoice(2, 100, {}, 0, CompanyBill);
    EXPECT_EQ(saves().EndCourse({CompanyBill, company, 1, 2}).refusal, MoneyRefusal::BadRequest);
    const int cash = periodicInvoice(2, 100, {}, 0);
    ASSERT_TRUE(complete(cash, 1).ok());
    // Both sessions become given directly in the table, while the line still counts one. EndCourse
    // must look at the sessions to find that nothing is left to end.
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
    EXPECT_EQ(saves().SaveInvoice(saved(bill, {more})).refusal, MoneyRefusal::NoPermission);
    grant("Edit_Normal_PeriodicProcs", true, false, true, false);
    // saved() does not set isPeriodic, yet the added line must get its one session, so what is
    // stored for the invoice decides this.
    EXPECT_TRUE(saves().SaveInvoice(saved(bill, {more})).ok());
    EXPECT_EQ(value("Select Count(*) From Bills_C Where Proc_Row_id = 2").toInt(), 1);
    grant("Edit_Normal_PeriodicProcs", true, false, true, true);
    save(saved(bill, {change(LineChange::Delete, CashBill, bill, 1), change(LineChange::Delete, CashBill, bill, 2)}));
    EXPECT_EQ(value("Select Count(*) From Bills_C").toInt(), 0) << "the lines took their sessions";
    // Every right but Delete is granted. Closing an empty invoice that was never paid removes its
    // row, and this is what asks for Delete; the next grant adds it and the invoice goes.
    grant("Edit_Normal_PeriodicProcs", true, true, true, false);
    EXPECT_EQ(saves().CloseInvoice({CashBill, bill, stamp(CashBill, bill), March10, 0, 0}).refusal,
              MoneyRefusal::NoPermission);
    grant("Edit_Normal_PeriodicProcs", true, false, true, true);
    const InvoiceCloseAnswer closed = saves().CloseInvoice({CashBill, bill, stamp(CashBill, bill), March10, 0, 0});
    EXPECT_TRUE(closed.ok());
    EXPECT_EQ(closed.action, InvoiceCloseAnswer::Removed);
}

TEST_F(PeriodicSaves, AFailureInTheSessionSavesLeavesNothingHalfDone)
{
    const FailureScenario scenarios[] = {
        {"a periodic line with its sessions", [] {},
         [&] {
             InvoiceSaveRequest r = newCash();
             r.header.isPeriodic = true;
             r.lines = {insert(ServiceA, 100, 3)};
             return saves().SaveInvoice(r).ok();
         }},
        {"a session completed", [&] { periodicInvoice(3, 100, {}, 0); },
         [&] { return complete(1, 1).ok(); }},
        {"a course ended", [&] {
             periodicInvoice(3, 100, 30, 15);
             complete(1, 1);
         },
         [&] { return saves().EndCourse({CashBill, 1, 1, 3}).ok(); }},
    };
    for (const FailureScenario &s : scenarios) {
        const QStringList points = expectNothingHalfDone(s);
        // Each scenario has to pass at least one of these three points. That shows the steps that
        // write the sessions were interrupted too, not only those of the invoice.
        EXPECT_TRUE(points.contains(QStringLiteral("SaveInvoice.session")) ||
                    points.contains(QStringLiteral("CompleteSession.completed")) ||
                    points.contains(QStringLiteral("EndCourse.posted")))
            << s.what;
    }
}

// The company visit: every line change rewrites the patient's company
// invoices of the contract and day as one unit.
class CompanyVisitSaves : public MoneySavesTest
{
protected:
    // This has to come after the base SetUp, which turns base 270 on. The tests that call
    // resetDatabase themselves call SetUp again for the same reason, since the reset alone would
    // bring the VAT back.
    void SetUp() override
    {
        MoneySavesTest::SetUp();
        exec("Delete From Settings Where Setting_id In (270, 271, 272)"); // the lines keep their VAT of 0
    }
    // The real day, as no fixed clock is set here. It is needed because lines of a company invoice
    // can be deleted only while the invoice is dated today.
    static int today() { return TodayIntDate(WorkingCalendar{}); }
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
        // Bill 0 opens a new invoice; any other number puts the line on that invoice. Either way
        // the whole visit is computed again, so an invoice not named here may change as well.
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
        return money(exec(QStringLiteral("Select %1 From Bills_b Where Bill_type = 2 And Bill_id = ? And Row_id = ?")
                              .arg(QLatin1String(column)),
                          {bill, row})
                         .rows.value(0)
                         .value(0));
    }
    // What the visit leaves to the patient, by its headers.
    Currency visitNet()
    {
        // The headers include the complement line, so this is 50 whenever the class's bear is an
        // exact charge and the cover has no limit. Voided invoices are left out, since they no
        // longer cost the patient anything.
        return money(value("Select IsNull(Sum(Total_Cost - Co_disc), 0) From Bills_a Where Bill_type = 2 And "
                           "Deleted = 0"));
    }
    Currency monthDebits()
    {
        return money(value("Select Trans_debits From Cust_ledger Where Cust_id = 1001 And Year_id = ? And "
                           "Month_id = ?",
                           {today() / 10000, today() / 100 % 100}));
    }
    Currency patientDebits() { return money(value("Select Debits From Customers Where Cust_id = 1001")); }
    // Every column of the real lines but the company share and the VAT.
    QVector<QVector<QVariant>> keptColumns()
    {
        QVector<QVector<QVariant>> rows = exec("Select * From Bills_b Where Bill_type = 2 And Proc_id > 0 "
                                               "Order By Bill_id, Row_id")
                                              .rows;
        // A select without rows still gives the column names. The loop goes from the last column
        // to the first, so that removing one does not shift the indexes still to be looked at. The
        // two columns removed are those the rewrite of a visit may change.
        const sql::SqlResult names = exec("Select * From Bills_b Where 1 = 0");
        for (auto &row : rows)
            for (int i = names.columns.size() - 1; i >= 0; --i)
                if (names.columns[i].name == QLatin1String("Co_disc") || names.columns[i].name == QLatin1String("VAT_B"))
                    row.removeAt(i);
        return rows;
    }
};

TEST_F(CompanyVisitSaves, CheckFiveOverTheMoneyService)
{
    // The contract price is 200 less 10 %, so 180. The patient bears 20 % of it, 36, and the
    // company 144. With an exact bear of 50 the visit lacks 14, which becomes a line of service
    // -1: the total is 194, and 194 - 144 = 50 is left to the patient.
    contractTerms(false);
    InvoiceSaveAnswer a = add(0, ServiceA, 180);
    EXPECT_EQ(a.totalCost, Currency(194));
    EXPECT_EQ(a.coDisc, Currency(144));
    EXPECT_EQ(lines(), (QVector<QVector<QVariant>>{{1, 1, 940, QVariant::fromValue(Currency(180)),
                                                    QVariant::fromValue(Currency(144))},
                                                   {1, 2, -1, QVariant::fromValue(Currency(14)),
                                                    QVariant::fromValue(Currency())}}));
    EXPECT_EQ(monthDebits(), Currency(50));
    EXPECT_EQ(patientDebits(), Currency(50));
    EXPECT_EQ(value("Select Proc_Type From Bills_b Where Proc_id = -1").toInt(), -1);
    // The terms went onto the line.
    EXPECT_EQ(money(value("Select Discount From Bills_b Where Row_id = 1")), Currency(10));
    EXPECT_EQ(money(value("Select Max_Day_Bear From Bills_b Where Row_id = 1")), Currency(50));

    // A second service of 90: the complement goes, the patient's day stays 50.
    a = add(1, ServiceB, 90);
    EXPECT_EQ(value("Select Count(*) From Bills_b Where Proc_id < 0").toInt(), 0);
    EXPECT_EQ(line(1, 3, "Co_disc"), Currency(76));
    EXPECT_EQ(a.coDisc, Currency(220));
    EXPECT_EQ(InvoicePatientDebit(a.totalCost, a.coDisc, a.patDisc), Currency(50));
    EXPECT_EQ(monthDebits(), Currency(50));
    expectLedgersAsRebuilt();

    // With a visit coverage of 100 the company takes 100 and the patient 80.
    resetDatabase();
    SetUp();
    // The coverage limits the company, not the patient: of 180 it pays 100, and the other 80 fall
    // to the patient although the bear is 50. No complement is added, as the patient already pays
    // more than that.
    contractTerms(false, 100);
    a = add(0, ServiceA, 180);
    EXPECT_EQ(a.coDisc, Currency(100));
    EXPECT_EQ(a.totalCost, Currency(180));
    EXPECT_EQ(monthDebits(), Currency(80));
}

TEST_F(CompanyVisitSaves, TwoInvoicesOfADayStayOneUnit)
{
    contractTerms(false);
    add(0, ServiceA, 180);          // invoice 1: 180 (144) and the complement 14
    add(0, 942, 10);                // invoice 2: 10 (8); the complement 12 moves here
    // The bears are 36 + 2 = 38, so 12 are missing to 50. A visit has one complement, however many
    // invoices it has: the 14 on invoice 1 is gone and the new amount stands on the invoice saved
    // last.
    EXPECT_EQ(value("Select Bill_id From Bills_b Where Proc_id = -1").toInt(), 2);
    EXPECT_EQ(money(value("Select Unit_price From Bills_b Where Proc_id = -1")), Currency(12));
    // Columns the rewrite must keep, set as another screen would.
    exec("Update Bills_b Set Approval_id = 'AP-7', Cur_Proc_Cost = 200, Followup_done = 0, Completed_Num = 2, "
         "IsCompleted = 1, Doctor_id = 6, Clinic_id = 5, Duty_type = 1, Followup_date = 20991231 Where Proc_id > 0");

    struct Step {
        const char *what;
        std::function<void()> run;
    };
    // After the first step the bears are 36 + 2 + 18 = 56 and no complement is left. The second
    // leaves 18 + 2 = 20, so 30 go onto invoice 1. The third brings 36 more, 56 again, and the
    // complement goes. The fourth returns to 20, with the 30 on invoice 2. The visit costs the
    // patient 50 after each step.
    const Step steps[] = {
        {"a third service on invoice 1", [&] { add(1, ServiceB, 90); }},
        {"the first line of invoice 1 deleted", [&] { remove(1, 1); }},
        {"another service on invoice 2", [&] { add(2, ServiceA, 180); }},
        {"the new line of invoice 2 deleted", [&] { remove(2, 2); }},
    };
    for (const Step &step : steps) {
        const auto keyed = [&] {
            // The rows are keyed by Bill_id and Row_id, the second and third columns. A line that
            // a step adds or deletes exists on one side only and is not compared.
            QMap<QPair<int, int>, QVector<QVariant>> rows;
            for (const auto &row : keptColumns())
                rows.insert({row.value(1).toInt(), row.value(2).toInt()}, row);
            return rows;
        };
        const auto before = keyed();
        step.run();
        // A line kept differs from before in its share and VAT only.
        const auto after = keyed();
        for (auto it = after.begin(); it != after.end(); ++it) {
            if (before.contains(it.key())) {
                EXPECT_EQ(it.value(), before.value(it.key())) << step.what << ", line " << it.key().first << "/"
                                                               << it.key().second;
            }
        }
        EXPECT_EQ(visitNet(), Currency(50)) << step.what;
        EXPECT_EQ(monthDebits(), Currency(50)) << step.what;
        EXPECT_EQ(patientDebits(), Currency(50)) << step.what;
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

TEST_F(CompanyVisitSaves, AFailureInTheRebuildChangesNothing)
{
    contractTerms(false);
    add(0, ServiceA, 180);
    add(0, 942, 10);
    add(1, ServiceB, 90);
    QStringList points;
    WriteTransaction::SetFaultHook([&](const QString &p) {
        points << p;
        return false;
    });
    const auto del = [&] {
        return saves().SaveInvoice(saved(1, {change(LineChange::Delete, CompanyBill, 1, 1)}, CompanyBill)).ok();
    };
    const auto before = snapshot();
    ASSERT_TRUE(del());
    // The rewrite of the visit has to be among the checkpoints passed. Without it, the loop would
    // only try the failures of the invoice's own steps.
    ASSERT_TRUE(points.contains(QStringLiteral("CompanyVisit.rewritten")));
    for (const QString &point : points) {
        // The hook is cleared before the database is built again, or the saves that prepare it
        // would meet the fault as well.
        WriteTransaction::SetFaultHook(nullptr);
        resetDatabase();
        SetUp();
        contractTerms(false);
        add(0, ServiceA, 180);
        add(0, 942, 10);
        add(1, ServiceB, 90);
        // The prepared state must equal the first one; otherwise the comparison after the failure
        // would be made against the wrong rows.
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
    // The shares of a company line depend on the whole visit, so a line is deleted and entered
    // again instead of being edited: even a change of quantity is refused.
    LineChange more = change(LineChange::Update, CompanyBill, 1, 1);
    more.line.qty = 2;
    EXPECT_EQ(saves().SaveInvoice(saved(1, {more}, CompanyBill)).refusal, MoneyRefusal::CompanyLineFixed);

    InvoiceSaveRequest r = newCompany();
    // Service 943 exists, but has no row in Classes_Service_Info for this class, so there are no
    // terms by which to share its price.
    r.lines = {service(943, 50)};
    const InvoiceSaveAnswer noTerms = saves().SaveInvoice(r);
    EXPECT_EQ(noTerms.refusal, MoneyRefusal::NoServiceTerms);
    EXPECT_EQ(noTerms.message.toStdString(), "This service has no terms under the patient's contract class.");

    // The invoice is moved back by one real day in the table. The delete that follows is the kind
    // that passes on the invoice's own day, so the refusal comes from the date alone.
    exec("Update Bills_a Set Bill_date = ? Where Bill_id = 1", {QDate::currentDate().addDays(-1).toString(
                                                                     QStringLiteral("yyyyMMdd")).toInt()});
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
    contractTerms(true);
    // The bear is a maximum here, so no complement appears. The company pays 180 - 36 = 144 a
    // visit: two visits use 288 of the 300, the third gets the remaining 12 and the later ones
    // nothing. The patient then pays beyond the maximum of 50, since a used-up cover goes before
    // the bear.
    exec("Update Contract_Classes Set Year_Coverage = 300 Where Contract_id = 3");
    const auto workIn = [this](bool hijri, int adjust) {
        exec("Delete From Settings Where Setting_id In (146, 147)");
        exec(QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                            "(146, 'UseHijri', '%1', 0, 0), (147, 'iHijriAdjust', '%2', 0, 0)")
                 .arg(hijri ? QStringLiteral("True") : QStringLiteral("False"))
                 .arg(adjust));
    };
    // A visit on a Gregorian day, dated as the working calendar writes it.
    const auto visit = [&](int gregorian, bool hijri, int adjust) {
        // Clock and calendar settings are switched together before each save, so the invoice is
        // dated today in the calendar the server works in at that moment.
        setToday(gregorian);
        workIn(hijri, adjust);
        InvoiceSaveRequest r = newCompany();
        const long long day = QDate(gregorian / 10000, gregorian / 100 % 100, gregorian % 100).toJulianDay();
        r.header.billDate = days::DateOf(day, hijri, adjust);
        r.header.iAdjust = adjust;
        r.lines = {service(ServiceA, 180)};
        return save(r);
    };
    EXPECT_EQ(visit(20261110, false, 0).coDisc, Currency(144));
    EXPECT_EQ(visit(20261117, false, 0).coDisc, Currency(144));
    EXPECT_EQ(visit(20261124, true, 0).coDisc, Currency(12));
    EXPECT_EQ(visit(20261201, true, 1).coDisc, Currency());
    EXPECT_EQ(visit(20261208, false, 0).coDisc, Currency());
    EXPECT_EQ(money(value("Select Sum(Co_disc) From Bills_a Where Bill_type = 2 And Deleted = 0")), Currency(300));

    // 24 November again, under adjustment 1, with a visit cover of 100 and
    // no yearly one: the same visit as invoice 3, so the two share the 100.
    exec("Update Contract_Classes Set Year_Coverage = -1, Day_Coverage = 100 Where Contract_id = 3");
    // Five visits came before, so this is invoice 6. Invoice 3 is of the same real day but was
    // dated under adjustment 0, so the two meet only if visits are matched by real days. The
    // rewrite then gives invoice 3 the whole 100 and this one nothing.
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
    // Each service costs 100 less 10 %, so 90, of which the patient bears 18. The visit thus holds
    // 36 and a complement of 14 on invoice 2. Whichever invoice is voided, 18 remain and the
    // complement must be 50 - 18 = 32, on the invoice kept, even where it did not stand before.
    const struct {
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
        exec("Update Proc_b Set Cost = 100 Where Proc_id In (940, 942)"); // 90 each under the contract
        add(0, ServiceA, 90); // the patient bears 18 of each
        add(0, 942, 90);
        ASSERT_EQ(value("Select Bill_id From Bills_b Where Proc_id = -1").toInt(), 2) << "a complement of 14";
        const InvoiceVoidAnswer a = saves().VoidInvoice({CompanyBill, c.voided});
        ASSERT_TRUE(a.ok()) << a.message.toStdString();
        // The query is bound to the kept invoice, and value() answers 0 when it has no complement
        // line, so a complement left only on the voided invoice does not pass.
        EXPECT_EQ(value("Select Bill_id From Bills_b Where Proc_id = -1 And Bill_id = ?", {c.kept}).toInt(), c.kept);
        EXPECT_EQ(money(value("Select Unit_price From Bills_b Where Proc_id = -1 And Bill_id = ?", {c.kept})),
                  Currency(32));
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
    // The most that can be paid with the save is the patient's part, 36 and the complement of 14.
    // The complement arises within this same save, so it has to be added before the payment is
    // checked, or 50 would be refused.
    r.lines = {service(ServiceA, 180)};
    r.payDate = today();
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
    // The 50 received stands against a total of 0. As with a cash invoice, it is paid back with a
    // voucher of type 1, and the invoice is voided and not removed.
    const InvoiceCloseAnswer c = saves().CloseInvoice({CompanyBill, 1, stamp(CompanyBill, 1), today(), 1200, 0});
    ASSERT_TRUE(c.ok()) << c.message.toStdString();
    EXPECT_EQ(c.action, InvoiceCloseAnswer::Voided);
    EXPECT_EQ(money(value("Select Debits From Vouchers Where Trans_type = 1")), Currency(50));
    EXPECT_EQ(money(value("Select Amount From Bills_a Where Bill_id = 1")), Currency());
    expectLedgersAsRebuilt();

    // A never-paid last invoice without a voucher is removed.
    add(0, ServiceA, 180);
    // Invoice 1 still exists as a voided row, so the new one is 2. It is the last, has no line
    // left and no voucher, so its row is removed. The query then finds nothing, which isValid
    // tells apart from a stored value.
    remove(2, 1);
    const InvoiceCloseAnswer removed = saves().CloseInvoice({CompanyBill, 2, stamp(CompanyBill, 2), today(), 0, 0});
    EXPECT_EQ(removed.action, InvoiceCloseAnswer::Removed);
    EXPECT_FALSE(value("Select 1 From Bills_a Where Bill_id = 2").isValid());
}

TEST_F(CompanyVisitSaves, TwoClientsAddingToOneDayLoseNothing)
{
    contractTerms(false);
    add(0, ServiceA, 180);
    add(0, 942, 10);
    constexpr int Each = 5;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Each client adds to its own invoice, but both invoices belong to one visit, so every save
    // may rewrite the lines and totals of the other client's invoice too.
    for (int client = 0; client < 2; ++client)
        threads.emplace_back([&, client] {
            QString error;
            auto conn = sql::SqlConnection::open(file, &error);
            if (!conn) {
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
                // The totals come from a read on this thread's own connection, the rest is known
                // from the setup. Between that read and the save the other client can rewrite the
                // visit; the totals then differ and the save answers RecordChanged.
                r.original = InvoiceStamp{Patient, 1, 1, money(v.value(0)), money(v.value(1)), {},
                                          money(v.value(2)), 0, false, {}};
                r.lines = {service(ServiceB, 90)};
                InvoiceSaveAnswer a = own.SaveInvoice(r);
                // Lowering i before continuing repeats the round with a new stamp, so each client
                // ends with its five lines. Any other refusal counts as a failure and is not tried
                // again.
                if (a.refusal == MoneyRefusal::RecordChanged) { // the other client changed the visit: read again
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
    // Each of the ten lines must be there. Their bears alone would come to far more than 50, so
    // the patient's part stays at 50 however the saves interleaved.
    EXPECT_EQ(value("Select Count(*) From Bills_b Where Proc_id = 941").toInt(), 2 * Each);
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
    static int day(int k)
    {
        // The days are added to a real date, so the series stays right across the end of a month,
        // which adding to the integer would not.
        return QDate::currentDate().addDays(k).toString(QStringLiteral("yyyyMMdd")).toInt();
    }
    // A periodic line of `qty` sessions planned from today, on a new
    // periodic invoice (`bill` 0) or on `bill`.
    InvoiceSaveRequest periodicRequest(int bill, int proc, Currency price, int qty)
    {
        const LineChange line = insert(proc, price, qty, {}, 0);
        // For a saved invoice the stamp is read here, so the request has to be sent before
        // anything changes that invoice. The price is that of one session: 60 x 3 and 5 x 2, used
        // below, come to the 180 and 10 of the contract.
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

struct ComplementCase {
    bool isMaxDayBear;
    int complements; // lines of service -1
    const char *totalCost, *coDisc, *patientDay;
};

TEST_F(CompanyPeriodicSaves, ALineIsSavedWithItsSessionsAndTheComplementFollowsTheClassFlag)
{
    // 60 × 3: the patient bears 20 % (36), the company 144; a visit's bear of
    // 50 is what it costs (a complement of 14 with its one session) or only
    // a maximum (nothing added).
    const ComplementCase cases[] = {
        {false, 1, "194", "144", "50"},
        {true, 0, "180", "144", "36"},
    };
    for (const ComplementCase &c : cases) {
        SCOPED_TRACE(c.isMaxDayBear ? "a maximum" : "what a visit costs");
        resetDatabase();
        SetUp();
        contractTerms(c.isMaxDayBear);
        const InvoiceSaveAnswer a = addPeriodic(0, ServiceA, 60, 3);
        EXPECT_EQ(a.totalCost, m(c.totalCost));
        EXPECT_EQ(a.coDisc, m(c.coDisc));
        EXPECT_EQ(value("Select IsPeriodic From Bills_a Where Bill_type = 2").toInt(), 1);
        EXPECT_EQ(sessionsOf(a.billId, 1),
                  (QVector<QVector<QVariant>>{{1, day(0), SessionPlanned, ServiceA},
                                              {2, day(1), SessionPlanned, ServiceA},
                                              {3, day(2), SessionPlanned, ServiceA}}));
        EXPECT_EQ(value("Select Count(*) From Bills_b Where Proc_id = -1").toInt(), c.complements);
        if (c.complements > 0) {
            EXPECT_EQ(money(value("Select Unit_price From Bills_b Where Proc_id = -1")), Currency(14));
            EXPECT_EQ(sessionsOf(a.billId, 2), (QVector<QVector<QVariant>>{{1, today(), SessionPlanned, -1}}))
                << "the complement has its one session";
        }
        EXPECT_EQ(line(a.billId, 1, "Discount"), Currency(10)) << "the terms went onto the line";
        EXPECT_EQ(monthDebits(), m(c.patientDay));
        expectLedgersAsRebuilt();
    }
}

TEST_F(CompanyPeriodicSaves, ADeletedLineTakesItsSessionsAndTheDayKeepsEveryOtherColumn)
{
    contractTerms(false);
    // The visit begins with a bear of 18 and a complement of 32. The 180 adds 36, which makes 54,
    // so the complement goes; the 10 adds 2 more. Once the 180 is deleted further down, 18 + 2 =
    // 20 remain and a complement of 30 comes back, now on invoice 2.
    add(0, ServiceB, 90);                       // invoice 1: 90 (72), complement 32
    const int bill = addPeriodic(0, ServiceA, 60, 3).billId; // invoice 2: 180 (144); the complement goes
    ASSERT_EQ(bill, 2);
    addPeriodic(bill, 942, 5, 2);               // a second periodic line of 10 (8)
    ASSERT_EQ(sessionsOf(bill, 2).size(), 2);
    // Columns a rebuild must keep, set as other screens would.
    exec("Update Bills_b Set Approval_id = 'AP-7', Cur_Proc_Cost = 200, Followup_done = 0, Completed_Num = 1, "
         "IsCompleted = 1, Doctor_id = 6, Clinic_id = 5, Duty_type = 1, Followup_date = 20991231 Where Proc_id > 0");
    const auto keptBefore = keptColumns();
    const auto otherSessions = sessionsOf(bill, 2);

    const auto before = snapshot();
    // The refusal comes from this session with Status 2, not from the line's own count:
    // Completed_Num was set to 1 above and does not stop the delete further down, when no session
    // is completed.
    exec("Update Bills_C Set Status = 2 Where Bill_type = 2 And Bill_id = 2 And Proc_Row_id = 1 And Row_id = 1");
    EXPECT_EQ(saves().SaveInvoice(saved(bill, {change(LineChange::Delete, CompanyBill, bill, 1)}, CompanyBill)).refusal,
              MoneyRefusal::CompletedSessions);
    // Status 0 is what all these sessions had before, so the whole snapshot can be compared after
    // the refusal.
    exec("Update Bills_C Set Status = 0 Where Bill_type = 2");
    EXPECT_EQ(snapshot(), before) << "a line with a completed session stays";

    save(saved(bill, {change(LineChange::Delete, CompanyBill, bill, 1)}, CompanyBill));
    EXPECT_TRUE(sessionsOf(bill, 1).isEmpty()) << "the line took its sessions";
    EXPECT_EQ(sessionsOf(bill, 2), otherSessions);
    auto keptAfter = keptColumns();
    auto expected = keptBefore;
    // Columns 1 and 2 are Bill_id and Row_id. The deleted line is the only one taken out of what
    // is expected; every other line has to be there with its old values.
    expected.removeIf([&](const QVector<QVariant> &row) { return row.value(1).toInt() == bill && row.value(2).toInt() == 1; });
    EXPECT_EQ(keptAfter, expected) << "every other column of the day's lines as before";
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

TEST_F(CompanyPeriodicSaves, ClosingAnInvoiceOfOnlyTheComplementTakesItsSession)
{
    contractTerms(false);
    // A service of 10 leaves the patient 2, so the visit gets a complement of 48 with a session of
    // its own. The assertion below counts real services only and holds whether or not the
    // complement is still there; after the close, neither table may have a row left.
    const int bill = addPeriodic(0, 942, 10, 1).billId;
    save(saved(bill, {change(LineChange::Delete, CompanyBill, bill, 1)}, CompanyBill));
    ASSERT_EQ(value("Select Count(*) From Bills_b Where Proc_id > 0").toInt(), 0);
    const InvoiceCloseAnswer c = saves().CloseInvoice({CompanyBill, bill, stamp(CompanyBill, bill), today(), 0, 0});
    ASSERT_TRUE(c.ok()) << c.message.toStdString();
    EXPECT_EQ(value("Select Count(*) From Bills_b").toInt(), 0);
    EXPECT_EQ(value("Select Count(*) From Bills_C").toInt(), 0);
    expectLedgersAsRebuilt();
}

TEST_F(CompanyPeriodicSaves, AFailureInASaveOrARebuildChangesNothing)
{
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
        // Both scenarios change a company visit, so the point after its rewrite has to be among
        // those where a failure was tried.
        EXPECT_TRUE(points.contains(QStringLiteral("CompanyVisit.rewritten"))) << s.what;
    }
}

struct RightCase {
    const char *what;
    bool add, edit, del;
    int action; // 0 a new invoice, 1 a line on a saved one, 2 a line deleted, 3 a session completed
};

TEST_F(CompanyPeriodicSaves, EachChangeNeedsItsRightOfTheScreenKey)
{
    const RightCase cases[] = {
        {"a new invoice without Add", false, true, true, 0},
        {"a line without Edit", true, false, true, 1},
        {"a delete without Delete", true, true, false, 2},
        {"a session without Edit", true, false, true, 3},
    };
    for (const RightCase &c : cases) {
        SCOPED_TRACE(c.what);
        resetDatabase();
        // SetUp also binds an empty list of rights again. The invoice of the case is therefore
        // made without restriction, whatever the case before had bound, and grant takes one right
        // away only afterwards.
        SetUp();
        contractTerms(true);
        const int bill = addPeriodic(0, ServiceA, 60, 1).billId;
        grant(true, c.add, c.edit, c.del);
        const auto before = snapshot();
        MoneyRefusal refusal = MoneyRefusal::None;
        // In each case the other two rights are granted, so the missing one alone decides. refusal
        // starts as None, so an action that is let through fails the check below.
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
            refusal = saves()
                          .CompleteSession({CompanyBill, bill, 1, 1, today(), 1015,
                                            QStringLiteral("Edit_InsurPeriodic_Invoice")})
                          .refusal;
            break;
        }
        EXPECT_EQ(refusal, MoneyRefusal::NoPermission);
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
