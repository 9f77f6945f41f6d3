// The front desk: its rules as tables, and the screen against the real
// server on loopback over a fixture day (list, totals, row money, void,
// states, find, the editor opened for a row, the timer keeping the row).
#include "ReceptionOnServer.h"

#include "client/billing/BillingCommands.h"
#include "client/billing/DayList.h"
#include "client/billing/Front_Desk.h"
#include "client/billing/Front_DeskRules.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/services/MoneyServiceClient.h"
#include "common/CurrentAccount.h"
#include "common/ScreenRegistry.h"
#include "common/SetupData.h"
#include "platform/dataset/BooleanField.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/IntegerField.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The text must be a valid amount, because the result of parse is used without a check. Amounts
// are given as text so that values such as 10.0001 are exact and pass through no floating point
// number.
Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

TEST(FrontDeskRules, RowMoneyTable)
{
    // Debit is what is left to pay and never falls below zero; credit is the whole amount paid.
    // Net 50 with 20 paid gives 30 and 20, while net 100 with 150 paid gives 0 and 150, not -50.
    const struct
    {
        const char *net, *amount, *debit, *credit;
    } cases[] = {
        {"146", "0", "146", "0"}, {"50", "20", "30", "20"}, {"100", "150", "0", "150"},
        {"0", "0", "0", "0"},     {"80", "80", "0", "80"},  {"10.0001", "0.0001", "10", "0.0001"},
    };
    for (const auto &c : cases) {
        const FrontDeskRowMoney m = FrontDeskMoneyOf(money(c.net), money(c.amount));
        EXPECT_EQ(m.debit, money(c.debit)) << c.net << " " << c.amount;
        EXPECT_EQ(m.credit, money(c.credit)) << c.net << " " << c.amount;
    }
}

TEST(FrontDeskRules, FindCriteriaQuoteNamesAndParseFileNumbers)
{
    // A quote in the name is doubled so that it stays inside the SQL text, and a % is added to
    // match names that only begin with what was typed. False searches the English name column.
    EXPECT_EQ(FindByNameCriteria(QStringLiteral("O'Brien"), false), QStringLiteral("Cust_name_e Like 'O''Brien%'"));
    // A typed % is put in brackets and so stands for itself; only the last % is a wildcard.
    EXPECT_EQ(FindByNameCriteria(QStringLiteral("50%"), false), QStringLiteral("Cust_name_e Like '50[%]%'"));
    // The typed * becomes % and the usual % follows it. Two in a row match the same names as one.
    EXPECT_EQ(FindByNameCriteria(QStringLiteral("Ah*"), true), QStringLiteral("Cust_name Like 'Ah%%'"));
    EXPECT_EQ(FindByFileCriteria(QStringLiteral("12")), std::optional<QString>(QStringLiteral("File_id = 12")));
    // The number goes into the condition without quotes, so the whole text must be an integer.
    // Nothing is cut down to a valid beginning: 12a is refused and not read as 12.
    for (const char *bad : {"12a", "", "1 or 1=1", "12.5"})
        EXPECT_FALSE(FindByFileCriteria(QString::fromLatin1(bad))) << bad;
}

TEST(FrontDeskRules, RowOpensItsEditorAndVoidRightsAndColours)
{
    // The argument is made of the parts the editor needs. An invoice of type 1 passes its number,
    // doctor and customer, 7|4|1001; type 2 passes its number, contract, contract class and
    // customer, 9|3|2|1002, without the doctor.
    const FrontDeskOpen cash = FrontDeskOpenOf(1, false, 7, 4, 0, 0, Currency(1001));
    EXPECT_EQ(cash.screenKey, QStringLiteral("Edit_Normal_Invoice"));
    EXPECT_EQ(cash.command, QStringLiteral("ShowEditNormalInvoice"));
    EXPECT_EQ(cash.argument, QStringLiteral("7|4|1001"));
    EXPECT_EQ(FrontDeskOpenOf(1, true, 7, 4, 0, 0, Currency(5)).command, QStringLiteral("ShowEditNormalPeriodicProcs"));
    const FrontDeskOpen company = FrontDeskOpenOf(2, false, 9, 4, 3, 2, Currency(1002));
    EXPECT_EQ(company.command, QStringLiteral("ShowEditInvoice"));
    EXPECT_EQ(company.argument, QStringLiteral("9|3|2|1002"));
    EXPECT_EQ(FrontDeskOpenOf(2, true, 9, 4, 3, 2, Currency(1)).screenKey,
              QStringLiteral("Edit_InsurPeriodic_Invoice"));
    // For a bill type with no editor the command is empty, and VoidRightKey below likewise has no
    // key for it.
    EXPECT_TRUE(FrontDeskOpenOf(3, false, 9, 4, 3, 2, Currency(1)).command.isEmpty());
    EXPECT_EQ(VoidRightKey(1), QStringLiteral("117"));
    EXPECT_EQ(VoidRightKey(2), QStringLiteral("122"));
    EXPECT_TRUE(VoidRightKey(3).isEmpty());
    // Each of the three colour bytes is lowered by 0x10, so FF becomes EF.
    EXPECT_EQ(VoidedRowCell(0xFFFFFF), 0xEFEFEFu);
    // A byte below 0x10 stops at zero and borrows nothing from its neighbour: 0A becomes 00, while
    // 20 becomes 10 and 30 becomes 20.
    EXPECT_EQ(VoidedRowCell(0x0A2030), 0x001020u);
}

// The day's total from the list: each invoice not voided once, whatever
// the waiting rows repeat; Null marks and nets count nothing, as in the
// database's sum.
TEST(FrontDeskRules, ListTotalCountsEachLiveInvoiceOnce)
{
    ClientDataSet list;
    auto &type = list.Add<IntegerField>(QStringLiteral("Bill_type"));
    auto &id = list.Add<IntegerField>(QStringLiteral("Bill_id"));
    auto &deleted = list.Add<BooleanField>(QStringLiteral("Deleted"));
    auto &net = list.Add<CurrencyField>(QStringLiteral("NetCost"));
    // The fields exist but the dataset is not open yet; the total must be zero here and must not
    // fail.
    EXPECT_EQ(FrontDeskListTotal(list), Currency()) << "closed";
    list.CreateDataSet();
    const struct
    {
        int type, id;
        int deleted; // -1 Null
        const char *net; // nullptr Null
    } rows[] = {
        {1, 1, 0, "146"},    {2, 1, 0, "50"}, // the same number in both kinds: two invoices
        {1, 1, 0, "146"},    {1, 1, 0, "146"}, // listed again for its other waiting rows
        {1, 2, 1, "80"}, // voided
        {1, 3, -1, "70"}, // no voided mark: the database's "Deleted = 0" leaves it out
        {1, 4, 0, nullptr}, // a Null part of the net
        {1, 5, 0, "0.0005"}, {1, 5, 0, "0.0005"}, {1, 6, 0, "-10.5"},
    };
    for (const auto &r : rows) {
        list.Append();
        type.SetAsInteger(r.type);
        id.SetAsInteger(r.id);
        // A field that is not set in a new record stays Null, which is how the -1 and nullptr rows
        // of the table get their Nulls.
        if (r.deleted >= 0)
            deleted.SetAsBoolean(r.deleted != 0);
        if (r.net)
            net.SetAsCurrency(money(r.net));
        list.Post();
    }
    // Appending left the cursor on the last record. It is put on the first so that the RecNo check
    // can tell whether the total moved it.
    list.First();
    // 146 + 50 + 0.0005 - 10.5. The repeated rows of 1/1 and 1/5 add nothing more, and a negative
    // net is taken off.
    EXPECT_EQ(FrontDeskListTotal(list), money("185.5005"));
    EXPECT_EQ(list.RecNo(), 1) << "the cursor stays where it was";
}

TEST(FrontDeskRules, DayStepsInBothCalendars)
{
    DayList day;
    // No setting is changed between this date and the Gregorian one below, so the number itself
    // tells the calendar. The day before the first of month 9 in 1446 is day 29 of month 8.
    day.SetShownDay(14460901);
    ASSERT_TRUE(day.Prior());
    EXPECT_EQ(day.ShownDay(), 14460829);
    // 2025 is not a leap year, so one step back from 1 March is 28 February, and two steps forward
    // from there reach 2 March.
    day.SetShownDay(20250301);
    ASSERT_TRUE(day.Prior());
    EXPECT_EQ(day.ShownDay(), 20250228);
    ASSERT_TRUE(day.Next());
    ASSERT_TRUE(day.Next());
    EXPECT_EQ(day.ShownDay(), 20250302);
    // Month 13, day 40 is no date in either calendar. The step answers false and leaves the shown
    // day as it was.
    day.SetShownDay(20251340);
    EXPECT_FALSE(day.Next());
    EXPECT_EQ(day.ShownDay(), 20251340);
}

// The fixture's inserts and several expected texts spell this day out as digits, so they must be
// changed along with it.
constexpr int Day = 20250310;

class FrontDeskOnServer : public ReceptionOnServer
{
protected:
    void SetUp() override
    {
        ReceptionOnServer::SetUp();
        if (HasFatalFailure())
            return;
        // The expected texts of LCost depend on this setting, so it is turned on before any desk
        // is opened.
        SetupData.ShowTotalonFrontDesk = true;
        // The live nets of the day are 146, 194 - 144 = 50 and 100, together 296; 1/3 is voided
        // and 1/4 is on the next day. Customer 1001 starts with debits of 206, which is 146 + 60
        // from the live invoices 1/1 and 1/4, in both the ledger and the customer row. The names
        // O'Brien and 50% are there for the find tests.
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Debits, Credits, Is_active) "
            "Values (1001, 1, 12, 'أحمد', 'Ahmad', 206, 0, 1), (1002, 1, 13, 'أوبراين', 'O''Brien', 50, 20, 1), "
            "(1003, 1, 14, 'خمسون', '50%', 100, 150, 1)",
            "Insert Into Doctors (Doctor_id, Name_a, Name_e, Return_days) Values (4, 'د. سالم', 'Dr Salem', 7)",
            "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Doctor_id, Clinic_id, Total_cost, "
            "Co_disc, Pat_disc, Amount, Deleted, IsPeriodic, Claim_id, Contract_id, Contract_class_id) Values "
            "(1, 1, 20250310, 900, 1001, 4, 1, 146, 0, 0, 0, 0, 0, 0, 0, 0), "
            "(2, 1, 20250310, 1000, 1002, 4, 1, 194, 144, 0, 20, 0, 0, 0, 3, 2), "
            "(1, 2, 20250310, 1100, 1003, 4, 1, 100, 0, 0, 150, 0, 0, 0, 0, 0), "
            "(1, 3, 20250310, 1200, 1001, 4, 1, 80, 0, 0, 0, 1, 0, 0, 0, 0), "
            "(1, 4, 20250311, 900, 1001, 4, 1, 60, 0, 0, 0, 0, 0, 0, 0, 0)",
            "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, Trans_debits, Trans_credits) Values "
            "(1001, 2025, 3, 206, 0)",
        }));
    }

    void TearDown() override
    {
        delete desk;
        ReceptionOnServer::TearDown();
    }

    // The value may arrive as Currency or as another type that is read through its text. If that
    // cannot be parsed, the result is raw -1, which no test expects, so the comparison fails
    // instead of passing as zero.
    Currency moneyOf(const QString &tsql) const
    {
        const QVariant v = value(tsql);
        if (v.metaType() == QMetaType::fromType<Currency>())
            return v.value<Currency>();
        return Currency::parse(v.toString()).value_or(Currency::fromRaw(-1));
    }

    // The screen is moved to the fixture's day after opening. If Open fails, the ASSERT leaves
    // this function only, with desk already set for TearDown to delete.
    void openDesk()
    {
        desk = new TfrxontDesk;
        ASSERT_TRUE(desk->Open());
        desk->SetShownDay(Day);
    }
    // Both columns are needed because 1/1 and 2/1 are different invoices. A hit moves the cursor,
    // and the screen's actions then work on that row.
    bool locate(int type, int id)
    {
        return desk->db().Locate(QStringLiteral("Bill_type;Bill_id"), QVariantList{type, id});
    }
    // Reads the current row, so a locate has to come first.
    Currency field(const char *name) { return desk->db().FieldByName(QString::fromLatin1(name)).AsCurrency(); }

    TfrxontDesk *desk = nullptr;
};

TEST_F(FrontDeskOnServer, DayListShowsCountTotalAndRowMoney)
{
    openDesk();
    ASSERT_TRUE(desk->db().Active());
    // The voided invoice is listed and counted among the records, yet its 80 is missing from the
    // total of 296 below.
    EXPECT_EQ(desk->db().RecordCount(), 4);
    EXPECT_EQ(desk->LCount->text(), QStringLiteral(" Record count = 4"));
    EXPECT_EQ(desk->LCost->text(), QStringLiteral(" Ttoal cost = 296.00"));
    // Invoice 2/1 has a net of 50 with 20 paid, so 30 and 20. The voided 1/3 still shows its own
    // 80 as debit.
    const struct
    {
        int type, id;
        const char *debit, *credit;
    } rows[] = {{1, 1, "146", "0"}, {2, 1, "30", "20"}, {1, 2, "0", "150"}, {1, 3, "80", "0"}};
    for (const auto &r : rows) {
        ASSERT_TRUE(locate(r.type, r.id));
        EXPECT_EQ(field("debit"), money(r.debit)) << r.type << "/" << r.id;
        EXPECT_EQ(field("credit"), money(r.credit)) << r.type << "/" << r.id;
    }
    // Invoice 1/3 has the latest time of the day, 1200, and being voided does not move it down.
    desk->db().First();
    EXPECT_EQ(desk->db().FieldByName(QStringLiteral("Bill_id")).AsInteger(), 3); // latest first
    EXPECT_TRUE(desk->db().FieldByName(QStringLiteral("Deleted")).AsBoolean());

    desk->Next();
    EXPECT_EQ(desk->ShownDay(), 20250311);
    EXPECT_EQ(desk->db().RecordCount(), 1);
    EXPECT_EQ(desk->LCost->text(), QStringLiteral(" Ttoal cost = 60.00"));
    EXPECT_TRUE(desk->LastSql().contains(QStringLiteral("(Bills_a.Bill_date = 20250311 Or ")));
}

// An invoice with two waiting rows is listed twice and counted once: the
// day's total shown is the database's own sum of the day.
TEST_F(FrontDeskOnServer, TotalCountsAnInvoiceListedTwiceOnce)
{
    // Invoices 1/1 and 1/3 get two waiting rows each, one pair live and one voided. The update
    // gives 1/2 a Null net, which a database sum leaves out.
    ASSERT_NO_FATAL_FAILURE(store({
        "Insert Into Wait_List (WaitingId, Doctor_id, Clinic_id, Cust_id, Counter, Bill_id, Bill_type, State, "
        "InsertDate) Values (1, 4, 1, 1001, 1, 1, 1, 1, 20250310), (2, 4, 1, 1001, 2, 1, 1, 2, 20250310), "
        "(3, 4, 1, 1001, 3, 3, 1, 1, 20250310), (4, 4, 1, 1001, 4, 3, 1, 2, 20250310)",
        "Update Bills_a Set Co_disc = Null Where Bill_type = 1 And Bill_id = 2",
    }));
    openDesk();
    // Four invoices and one more row for each of the two that are listed twice.
    EXPECT_EQ(desk->db().RecordCount(), 6);
    const Currency total = RemoteDSum(QStringLiteral("Bills_a"), FrontDeskNetExpression(),
                                      FrontDeskTotalCriteria(Day, SetupData.iHijriAdjust));
    // 146 + 50: the net of 1/2 is Null and 1/3 is voided. Adding up the listed rows instead would
    // count 146 twice and give 342.
    EXPECT_EQ(total, money("196"));
    EXPECT_EQ(desk->LCost->text(), QStringLiteral(" Ttoal cost = 196.00"));
}

// The day's list joins each invoice to its waiting row: the database finds
// that row by its index, never by reading the whole waiting list per invoice.
TEST_F(FrontDeskOnServer, DayQueryFindsEachWaitingRowByItsIndex)
{
    QString error;
    // Explain Query Plan belongs to SQLite, so the statement is first translated to the form the
    // database really runs and then sent as native text.
    const QString sql = db->translated(FrontDeskSql(Day, 0), &error);
    ASSERT_FALSE(sql.isEmpty()) << error.toStdString();
    const sql::SqlResult plan = db->executeNative(QStringLiteral("Explain Query Plan ") + sql);
    ASSERT_TRUE(plan.ok) << plan.error.toStdString();
    QStringList steps;
    // Column 3 of a plan row holds the readable description of the step.
    for (const auto &row : plan.rows)
        steps << row.value(3).toString();
    const QString waiting = steps.filter(QStringLiteral("Wait_List")).join(u'|');
    // SQLite writes SCAN when it reads a whole table, and USING AUTOMATIC when it builds an index
    // just for the query. The exact beginning rules out both. The wording is SQLite's own and may
    // need adapting if the library is changed.
    EXPECT_TRUE(waiting.startsWith(QStringLiteral("SEARCH Wait_List USING INDEX"))) << steps.join(u'\n').toStdString();
    EXPECT_TRUE(waiting.contains(QStringLiteral("Wait_List_Key_1"))) << waiting.toStdString();
}

TEST_F(FrontDeskOnServer, VoidIsOneGuardedServerCall)
{
    openDesk();
    ASSERT_TRUE(locate(1, 1));
    messages.queueAnswer(MessageButton::Yes);
    RunGuarded([this] { desk->DeleteInvoice(); });
    EXPECT_TRUE(value(QStringLiteral("Select Deleted From Bills_a Where Bill_type = 1 And Bill_id = 1")).toBool());
    // The void takes the invoice's 146 off the 206 posted, which leaves the 60 of invoice 1/4. The
    // ledger month and the customer's balance must both follow.
    EXPECT_EQ(moneyOf(QStringLiteral("Select Trans_debits From Cust_ledger Where Cust_id = 1001 And Year_id = 2025 "
                                     "And Month_id = 3")),
              money("60"));
    EXPECT_EQ(moneyOf(QStringLiteral("Select Debits From Customers Where Cust_id = 1001")), money("60"));
    // 296 - 146; the desk has refreshed its total without being told to.
    EXPECT_EQ(desk->LCost->text(), QStringLiteral(" Ttoal cost = 150.00"));

    // A second void (another workstation's stale list) posts nothing.
    billing::InvoiceVoidRequest again;
    again.billType = 1;
    again.billId = 1;
    // Sent straight to the server, past the screen's own checks, as a list loaded before the first
    // void would allow.
    const billing::InvoiceVoidAnswer second = VoidInvoice(again);
    EXPECT_EQ(second.refusal, finance::MoneyRefusal::AlreadyDeleted);
    EXPECT_EQ(second.message, QStringLiteral("This record is already deleted."));
    // Taking off the 146 twice would have left -86 here.
    EXPECT_EQ(moneyOf(QStringLiteral("Select Trans_debits From Cust_ledger Where Cust_id = 1001 And Year_id = 2025 "
                                     "And Month_id = 3")),
              money("60"));

    // Paid, claimed: refused by the screen and by the server alike.
    ASSERT_NO_FATAL_FAILURE(store(
        {QStringLiteral("Update Bills_a Set Amount = 0.01 Where Bill_type = 1 And Bill_id = 4"),
         QStringLiteral(
             "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Doctor_id, Clinic_id, Total_cost, "
             "Co_disc, Pat_disc, Amount, Deleted, IsPeriodic, Claim_id) Values (1, 5, 20250311, 1000, 1001, 4, 1, 70, 0, 0, "
             "0, 0, 0, 5)")}));
    const struct
    {
        int id;
        finance::MoneyRefusal refusal;
        const char *text;
    } refusals[] = {
        {4, finance::MoneyRefusal::InvoicePaid, "Can't edit or delete the specfiied record because it has been paid."},
        {5, finance::MoneyRefusal::InvoiceClaimed, "Can't edit or delete invoice has claim number."},
    };
    // Invoices 4 and 5 are dated the 11th. The step comes after they were changed, so the list is
    // loaded with the payment and the claim number in it.
    desk->Next();
    for (const auto &r : refusals) {
        // The bill type is left at its default, which has to be 1 here: the fixture has invoices 4
        // and 5 in that type only.
        billing::InvoiceVoidRequest request;
        request.billId = r.id;
        EXPECT_EQ(VoidInvoice(request).refusal, r.refusal) << r.id;
        ASSERT_TRUE(locate(1, r.id));
        // Clears older texts, so the message compared below comes from this attempt of the screen.
        messages.clear();
        RunGuarded([this] { desk->DeleteInvoice(); });
        EXPECT_EQ(messages.lastText(), QString::fromLatin1(r.text));
        EXPECT_FALSE(value(QStringLiteral("Select Deleted From Bills_a Where Bill_type = 1 And Bill_id = %1").arg(r.id))
                         .toBool());
    }
    EXPECT_EQ(moneyOf(QStringLiteral("Select Trans_debits From Cust_ledger Where Cust_id = 1001 And Year_id = 2025 "
                                     "And Month_id = 3")),
              money("60"));
}

TEST_F(FrontDeskOnServer, VoidNeedsTheDeleteRightAndNoZakatRestriction)
{
    openDesk();
    TzSecUsersFormPreviliges refused;
    // 117 is the right that VoidRightKey gives for bill type 1, the type of the row selected
    // below.
    refused.ScreenKey = QStringLiteral("117");
    UserPrivileges = {refused};
    ASSERT_TRUE(locate(1, 1));
    messages.clear();
    RunGuarded([this] { desk->DeleteInvoice(); });
    // A user without the right gets no question and no message; the action simply does nothing.
    EXPECT_EQ(messages.count(), 0);
    EXPECT_FALSE(value(QStringLiteral("Select Deleted From Bills_a Where Bill_type = 1 And Bill_id = 1")).toBool());
    // With the right given back, only the restriction set below can stop the void.
    UserPrivileges.clear();
    SetupData.UseZakateRestriction = true;
    // A Yes is ready, so the invoice would be voided if the restriction let the action reach its
    // question.
    messages.queueAnswer(MessageButton::Yes);
    RunGuarded([this] { desk->DeleteInvoice(); });
    EXPECT_FALSE(value(QStringLiteral("Select Deleted From Bills_a Where Bill_type = 1 And Bill_id = 1")).toBool());
}

TEST_F(FrontDeskOnServer, StatesFindEditorAndTimer)
{
    CommandRegistryScope commands;
    QStringList calls;
    // These commands take the places of the real editors and only note their arguments, so the
    // row's choice of editor can be checked without opening a window.
    RegisterCommand(QStringLiteral("ShowEditNormalInvoice"),
                    CommandTextProc([&calls](const QString &a) { calls << QStringLiteral("normal ") + a; }));
    RegisterCommand(QStringLiteral("ShowEditInvoice"),
                    CommandTextProc([&calls](const QString &a) { calls << QStringLiteral("company ") + a; }));
    openDesk();

    // The state menu: 0, 1, 2, 3, 4 and 6 once each.
    desk->FillStateMenu();
    QList<int> offered;
    for (QAction *a : desk->Menu2->actions())
        offered << a->data().toInt();
    EXPECT_EQ(offered, (QList<int>{0, 1, 2, 3, 4, 6}));
    // The second SetWaitState has to find the row written by the first and change it, whichever
    // calendar is in use. If it missed that row, the count below would be 2.
    for (const bool hijri : {false, true}) {
        SetupData.UseHijri = hijri;
        // Clears the row of the previous round, which would otherwise be counted again.
        ASSERT_TRUE(RemoteExec(QStringLiteral("Delete From Wait_List")));
        ASSERT_TRUE(locate(1, 2));
        desk->SetWaitState(2);
        desk->SetWaitState(4);
        EXPECT_EQ(value(QStringLiteral("Select Count(*) From Wait_List Where Cust_id = 1003")).toInt(), 1) << hijri;
        EXPECT_EQ(value(QStringLiteral("Select State From Wait_List Where Cust_id = 1003")).toInt(), 4);
        EXPECT_EQ(value(QStringLiteral("Select ManId From Wait_List Where Cust_id = 1003")).toInt(), 2);
        EXPECT_EQ(desk->db().FieldByName(QStringLiteral("Bill_id")).AsInteger(), 2); // row kept
    }
    SetupData.UseHijri = false;

    // Find: quoted names and parsed file numbers.
    const struct
    {
        bool byName;
        const char *typed;
        int custId; // 0: message 7
    } finds[] = {{true, "O'Brien", 1002}, {true, "50%", 1003}, {true, "Ah*", 1001},
                 {false, "12", 1001},     {false, "12a", 0},   {true, "Nobody", 0}};
    for (const auto &f : finds) {
        // The first row is 1/3 of customer 1001, so customers 1002 and 1003 are reached only if
        // the find really moves the cursor.
        desk->db().First();
        messages.clear();
        RunGuarded([&] {
            if (f.byName)
                desk->FindByName(QString::fromUtf8(f.typed));
            else
                desk->FindByFile(QString::fromUtf8(f.typed));
        });
        if (f.custId) {
            // A find that succeeds says nothing; the message is only for a miss or for a file
            // number that cannot be read.
            EXPECT_EQ(messages.count(), 0) << f.typed;
            EXPECT_EQ(desk->db().FieldByName(QStringLiteral("Cust_id")).AsInteger(), f.custId) << f.typed;
        } else {
            EXPECT_EQ(messages.lastText(), QStringLiteral("No matched records found.")) << f.typed;
        }
    }

    // The editor opened for a row, by name with its arguments.
    ASSERT_TRUE(locate(1, 1));
    desk->EditInvoice();
    ASSERT_TRUE(locate(2, 1));
    desk->EditInvoice();
    // Both rows are invoice number 1, so the bill type alone chooses the editor and the form of
    // its argument.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("normal 1|4|1001"), QStringLiteral("company 1|3|2|1002")}));

    // The timer keeps the row when a newer invoice appears above it.
    ASSERT_TRUE(locate(1, 2));
    // Its time, 1300, is later than all others, so it is listed first and pushes 1/2 from the
    // second place to the third. A cursor kept by position would end on 1/3.
    ASSERT_NO_FATAL_FAILURE(store({QStringLiteral(
        "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Doctor_id, Clinic_id, Total_cost, "
        "Co_disc, Pat_disc, Amount, Deleted, IsPeriodic, Claim_id) Values (1, 6, 20250310, 1300, 1001, 4, 1, 10, 0, 0, "
        "0, 0, 0, 0)")}));
    // Called directly, so the test does not have to wait the 50 seconds of the timer's interval.
    desk->TimerRefresh();
    EXPECT_EQ(desk->db().RecordCount(), 5);
    EXPECT_EQ(desk->db().FieldByName(QStringLiteral("Bill_id")).AsInteger(), 2);
    EXPECT_EQ(desk->Timer1->interval(), 50000);
    EXPECT_TRUE(desk->Timer1->isActive());
}

// The day's bill types show whole in their column ("Company patient"), in
// either language.
TEST_F(FrontDeskOnServer, TheBillTypesShowWhole)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        // The direction is set before the desk is created, so that the screen is built in the
        // language under test.
        Vel::SetAppRightToLeft(arabic);
        ASSERT_NO_FATAL_FAILURE(openDesk());
        desk->resize(1100, 600);
        desk->show();
        // The column widths and cell rectangles measured below are settled only once the window is
        // shown and its pending events have been handled.
        QApplication::processEvents();
        TqalDBGrid *grid = desk->G;
        int type = -1;
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->Columns(c).FieldName_e == QStringLiteral("BillTypeE"))
                type = c;
        // Stops here when the column is not found, since -1 must not be used as a column index
        // below.
        ASSERT_GE(type, 0);
        QStringList shown;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex cell = grid->model()->index(row, type);
            const QString text = cell.data(Qt::DisplayRole).toString();
            shown << text;
            // The model returns the whole text even when the grid has no room for it, so a cut
            // shows only by measuring. The text in the column's own font must fit the cell's width
            // less 5 pixels.
            EXPECT_LE(QFontMetrics(grid->Columns(type).Font).horizontalAdvance(text),
                      grid->visualRect(cell).width() - 5)
                << "cut: " << text.toStdString();
        }
        // Also proves that the loop measured something: invoice 2/1 of the day has to supply this
        // text.
        EXPECT_TRUE(shown.contains(arabic ? QStringLiteral("مريض شركة") : QStringLiteral("Company patient")))
            << shown.join(u'|').toStdString();
        delete desk;
        desk = nullptr;
    }
    // The direction belongs to the whole application, so it is put back for the tests that run
    // after this one.
    Vel::SetAppRightToLeft(false);
}

TEST_F(FrontDeskOnServer, ScreenshotsInBothLanguages)
{
    screenshotBothLanguages(QStringLiteral("Front_Desk"), []() -> QWidget * {
        auto *screen = new TfrxontDesk;
        if (!screen->Open()) {
            delete screen;
            return nullptr;
        }
        // The fixture's invoices are on this day, so the screen is moved to it before its picture
        // is taken.
        screen->SetShownDay(Day);
        return screen;
    });
}

// Only the registered name is checked and no desk is opened, so the server fixture is not used.
TEST(FrontDeskCommands, ShowFrontDeskIsRegistered)
{
    CommandRegistryScope commands;
    ScreenRegistryScope screens;
    RegisterBillingCommands();
    EXPECT_TRUE(CommandRegistered(QStringLiteral("ShowFrontDesk")));
}

} // namespace
