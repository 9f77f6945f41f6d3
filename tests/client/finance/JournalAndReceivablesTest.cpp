// The day journal and the receivables list against the application server
// on loopback, driven offscreen: a day with a deleted and a live voucher,
// deleting once and the refusal of a second attempt, day steps in both
// calendars, a voucher saved elsewhere appearing on activation, the Add
// menu and Edit by right; the receivables' exact total, Find with quotes
// and wildcards typed as text, the four orders, print and collect; both
// lists in both languages.
#include "client/finance/VouchersOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/core/Form_Calendar.h"
#include "common/ClientDates.h"
#include "client/finance/Daily_Trans.h"
#include "client/finance/Daily_TransRules.h"
#include "client/finance/Remaining_Receivables.h"
#include "client/finance/Select_Bill.h"
#include "client/finance/Voucher_Collect.h"
#include "client/finance/Voucher_Deposit.h"
#include "client/services/MoneyServiceClient.h"
#include "support/TestSupport.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/core/VelText.h"

using namespace financetest;

namespace {

// Helpers shared by the journal and receivables tests: saving a voucher without a window, finding
// a window the code under test opened, and reading a column in its shown order.
class Lists : public VouchersOnServer
{
protected:
    // A collecting voucher of `amount` on the invoice, saved by the money service.
    int collect(int billId, const char *amount)
    {
        finance::VoucherSaveRequest r;
        r.voucher.transType = 0;
        r.voucher.transDate = intDate(today);
        // Gives 901 for invoice 1; two vouchers on the same invoice get the same time, so tests
        // tell them apart by the returned id.
        r.voucher.transTime = 900 + billId;
        r.voucher.billType = 1;
        r.voucher.billId = billId;
        r.voucher.credits = money(amount);
        const finance::VoucherSaveAnswer a = SaveVoucher(r);
        // A non-fatal check, since ASSERT cannot be used in a function that returns a value. After
        // a failed save the test goes on with whatever id the answer holds.
        EXPECT_TRUE(a.ok()) << a.message.toStdString();
        return a.transId;
    }
    template <class T>
    static T *openWindow()
    {
        // Matches by dynamic type, so a base class such as TVoucherForm finds any voucher window.
        // Hidden windows are passed over, null means none is open, and the caller does not own the
        // result.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = dynamic_cast<T *>(w); t && t->isVisible())
                return t;
        return nullptr;
    }
    static QList<int> column(ClientDataSet &set, const char *name)
    {
        QList<int> values;
        // The walk moves the set's cursor, so the place is kept and restored; callers can compare
        // the order without losing the selected row.
        const Bookmark here = set.GetBookmark();
        for (set.First(); !set.Eof(); set.Next())
            values << set.FieldByName(QString::fromLatin1(name)).AsInteger();
        set.GotoBookmark(here);
        return values;
    }
};

TEST_F(Lists, TheJournalOfADayWithADeletedAndALiveVoucher)
{
    invoice(1, 1, "300", "0");
    const int deleted = collect(1, "100");
    const int live = collect(1, "50");
    // Deleted through the server before the journal is opened, so the journal meets it as an
    // already deleted row.
    ASSERT_TRUE(dm.MethodAdminClient()->DeleteVoucher(0, deleted));

    TDailyTrans journal;
    ASSERT_TRUE(journal.Open());
    EXPECT_EQ(journal.ShownDate(), intDate(today));
    EXPECT_EQ(journal.db().RecordCount(), 2) << "deleted vouchers are listed";
    // 50 and not 150: the deleted 100 counts as a record but not as money.
    EXPECT_EQ(journal.lbCredits->text(), QStringLiteral(" 50.00")) << "and left out of the totals";
    EXPECT_EQ(journal.lbCount->text(), QStringLiteral(" Record count = 2"));

    ASSERT_TRUE(journal.db().Locate(QStringLiteral("Trans_id"), deleted));
    EXPECT_FALSE(journal.btnDelete->isEnabled());
    // Asks the grid's colour handler directly, with the given row made active only while the
    // lambda runs. It starts from black on (200, 200, 200), so any change is the handler's: a
    // deleted row comes back with a grey font and the cell darkened from 200 to 184.
    const auto colours = [&](int row) {
        ClientDataSet::ActiveRecordScope scope(journal.db(), row);
        QColor font(Qt::black), cell(200, 200, 200);
        journal.G->_OnCellColor(*journal.G, 0, font, cell);
        return std::make_pair(font, cell);
    };
    const auto greyed = colours(journal.db().CurrentRow());
    EXPECT_EQ(greyed.first, QColor(128, 128, 128));
    EXPECT_EQ(greyed.second, QColor(184, 184, 184));
    ASSERT_TRUE(journal.db().Locate(QStringLiteral("Trans_id"), live));
    EXPECT_TRUE(journal.btnDelete->isEnabled());
    EXPECT_EQ(colours(journal.db().CurrentRow()).first, QColor(Qt::black));

    // Deleting the live one takes its effects away once.
    messages.queueAnswer(MessageButton::Yes);
    // The answer has to be queued before the click, because the confirmation is asked and answered
    // inside it.
    journal.btnDelete->click();
    ASSERT_GE(messages.count(), 1);
    EXPECT_TRUE(messages.shown().first().text.startsWith(
        QStringLiteral("Attempt to delete this transaction: Collecting slip %1").arg(live)))
        << messages.shown().first().text.toStdString();
    // Exactly one message means the question alone, with no error after it.
    EXPECT_EQ(messages.count(), 1) << messages.lastText().toStdString();
    // The 100 was taken back by the first deletion and the 50 by this one, so the patient's month,
    // the cash month and the invoice all return to zero.
    EXPECT_EQ(custMonth(Patient, today), Month{});
    EXPECT_EQ(cashMonth(today), Month{});
    EXPECT_EQ(amountOf(1, 1), Currency());
    EXPECT_EQ(journal.lbCredits->text(), QStringLiteral(" ") + DayAmountText(Currency()));
    EXPECT_FALSE(journal.btnDelete->isEnabled()) << "the row stays, deleted";

    // A row another workstation deleted meanwhile: the server's refusal shows.
    const int third = collect(1, "30");
    // The day is loaded while the voucher is still live and the voucher is deleted behind the
    // journal afterwards. The journal's row is then out of date, and only the server can refuse.
    journal.LoadDay();
    ASSERT_TRUE(journal.db().Locate(QStringLiteral("Trans_id"), third));
    ASSERT_TRUE(dm.MethodAdminClient()->DeleteVoucher(0, third));
    messages.clear();
    messages.queueAnswer(MessageButton::Yes);
    journal.btnDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Incorrect voucher information."));
    // A second reversal of the 30 would move the invoice's amount away from zero.
    EXPECT_EQ(amountOf(1, 1), Currency()) << "taken away once only";
    EXPECT_EQ(custMonth(Patient, today), Month{});
}

TEST_F(Lists, TheJournalStepsDaysAndFollowsOtherWindows)
{
    invoice(1, 1, "300", "0");
    const int first = collect(1, "10");
    collect(1, "20");
    TDailyTrans journal;
    ASSERT_TRUE(journal.Open());
    ASSERT_TRUE(journal.db().Locate(QStringLiteral("Trans_id"), first));
    // Saved in another window: activation shows it and keeps the row.
    collect(1, "30");
    // Called directly in place of a real window switch. The count goes from 2 to 3, and the cursor
    // must stay on the row chosen before the reload.
    journal.Activate();
    EXPECT_EQ(journal.db().RecordCount(), 3);
    EXPECT_EQ(journal.db().FieldByName(QStringLiteral("Trans_id")).AsInteger(), first);

    // Days are whole numbers written year, month, day. One step back from 20260301 crosses the
    // month end to 20260228, since 2026 is no leap year; plain subtraction would give 20260300.
    journal.SetShownDate(20260301);
    const QString march = journal.lbDate->text();
    journal.btnPrior->click();
    EXPECT_EQ(journal.ShownDate(), 20260228);
    EXPECT_NE(journal.lbDate->text(), march);
    // The vouchers above are all dated today, so this page is empty.
    EXPECT_EQ(journal.db().RecordCount(), 0);
    // Two steps, from 28 February over 1 March to 2 March.
    journal.btnNext->click();
    journal.btnNext->click();
    EXPECT_EQ(journal.ShownDate(), 20260302);

    // On the Hijri calendar the step goes through the Gregorian day.
    SetupData.UseHijri = true;
    journal.SetShownDate(14470901);
    journal.btnPrior->click();
    // Only year and month are compared, as a Hijri month may have 29 or 30 days: 14470829 and
    // 14470830 both give 144708. The step forward must then return to exactly 14470901.
    EXPECT_EQ(journal.ShownDate() / 100, 144708);
    journal.btnNext->click();
    EXPECT_EQ(journal.ShownDate(), 14470901);
    // SetupData is shared by the whole program, so the calendar is switched back.
    SetupData.UseHijri = false;
}

// On the Hijri calendar moved by a day, Date (F5) and Ok in the calendar
// bring back today's page: the calendar opens on the working calendar's
// today, the day a voucher saved now is dated, in English and in Arabic.
TEST_F(Lists, TheJournalsDateOpensOnTheWorkingCalendarsToday)
{
    // The stored settings and the client's SetupData below get the same calendar and the same
    // adjustment of one day. Old rows are deleted first so that the insert does not leave two rows
    // for one setting.
    ASSERT_NO_FATAL_FAILURE(store({"Delete From Settings Where Setting_id In (146, 147)",
                                   "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) "
                                   "Values (146, 'UseHijri', 'True', 0, 0), (147, 'iHijriAdjust', '1', 0, 0)"}));
    SetupData.UseHijri = true;
    SetupData.iHijriAdjust = 1;
    const int hijriToday = TodayIntDate(WorkingCalendar{true, 1, false});
    invoice(1, 1, "300", "0", Patient, false, "0", "0", hijriToday);
    // Built by hand because `collect` dates its voucher with `intDate(today)` and sets no
    // adjustment, while this one needs the adjusted Hijri day.
    finance::VoucherSaveRequest r;
    r.voucher.transType = finance::Collecting;
    r.voucher.transDate = hijriToday;
    r.voucher.transTime = 930;
    r.voucher.iAdjust = 1;
    r.voucher.billType = 1;
    r.voucher.billId = 1;
    r.voucher.credits = money("40");
    ASSERT_TRUE(SaveVoucher(r).ok());
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        TDailyTrans journal;
        ASSERT_TRUE(journal.Open());
        journal.show();
        journal.activateWindow();
        // The simulated mouse and key events below are meant for an active window, so the test
        // waits for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&journal));
        QTest::mouseClick(journal.btnPrior, Qt::LeftButton);
        // Stepping back must leave the voucher's page first; otherwise finding the voucher again
        // after F5 would prove nothing.
        ASSERT_EQ(journal.db().RecordCount(), 0);
        int opened = 0;
        // Set up before F5 is pressed, because the modal calendar holds up the key press until it
        // is closed. `opened` stays 0 if no calendar appears, which fails the check below.
        whenModal<TTFormCalendar>([&](TTFormCalendar &calendar) {
            opened = calendar.CurrentDate();
            QTest::mouseClick(calendar.btnOk, Qt::LeftButton);
        });
        QTest::keyClick(&journal, Qt::Key_F5);
        EXPECT_EQ(opened, hijriToday);
        EXPECT_EQ(journal.ShownDate(), hijriToday);
        EXPECT_EQ(journal.db().RecordCount(), 1);
        // Lets pending paint and layout events run before the picture is taken.
        QApplication::processEvents();
        EXPECT_TRUE(journal.grab().toImage().save(testsupport::screenshotFolder() + QStringLiteral("/Daily_Trans-hijri")
                                                  + (arabic ? QStringLiteral("-ar.png") : QStringLiteral("-en.png"))));
    }
    Vel::SetAppRightToLeft(false);
    // Puts all setup values back to their defaults, not only the two changed here.
    SetupData = TAppSetupDataRec();
}

TEST_F(Lists, TheJournalsAddAndEditFollowTheRights)
{
    invoice(1, 1, "300", "0");
    const int id = collect(1, "40");
    // The last three flags of `right` act here as add, edit and delete. The clerk may not add a
    // deposit and may not edit a collecting voucher, so each call below meets the one right that
    // is missing.
    ASSERT_NO_FATAL_FAILURE(loginAs(
        80, "Clerk",
        {right("Voucher_Deposit", true, false, true, true), right("Voucher_Collect", true, true, false, true)}));
    TDailyTrans journal;
    ASSERT_TRUE(journal.Open());
    messages.clear();
    journal.AddVoucher(finance::Deposit);
    journal.EditVoucher();
    EXPECT_EQ(messages.count(), 0) << "the journal refuses silently";
    // Asked for by the base class, so a voucher window of any kind would fail this.
    EXPECT_FALSE(openWindow<TVoucherForm>());

    // A user with an empty list of rights is not restricted: adding and editing both open their
    // windows below.
    ASSERT_NO_FATAL_FAILURE(loginAs(81, "Cashier", {}));
    journal.AddVoucher(finance::Deposit);
    ASSERT_TRUE(openWindow<TVoucherDeposit>()) << messages.lastText().toStdString();
    openWindow<TVoucherDeposit>()->close();
    // Carries out deletions that Qt has put off until later, so the closed window cannot linger
    // into the next search of the top-level widgets.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(journal.db().Locate(QStringLiteral("Trans_id"), id));
    journal.EditVoucher();
    TVoucherCollect *opened = openWindow<TVoucherCollect>();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->db().FieldByName(QStringLiteral("Trans_id")).AsInteger(), id);
    // The existing voucher opens for viewing, with no edit begun.
    EXPECT_EQ(opened->db().State(), DataSetState::Browse);
    opened->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Delete needs the Delete right of the row's kind; without it nothing is asked.
    struct Case
    {
        bool deleteRight;
        bool deleted;
    };
    int user = 82;
    // The refused case has to come first: the second one really deletes the voucher, and both use
    // the same id. Each case logs in as a user of its own, 82 and then 83.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        ASSERT_NO_FATAL_FAILURE(loginAs(user, QStringLiteral("Deleter%1").arg(user).toLatin1().constData(),
                                        {right("Voucher_Collect", true, true, true, c.deleteRight)}));
        ++user;
        journal.LoadDay();
        ASSERT_TRUE(journal.db().Locate(QStringLiteral("Trans_id"), id));
        messages.clear();
        // A Yes is ready in both cases, so a voucher left undeleted is due to the missing right
        // and not to the answer.
        messages.queueAnswer(MessageButton::Yes);
        journal.DeleteVoucher();
        EXPECT_EQ(messages.count(), c.deleteRight ? 1 : 0) << c.deleteRight;
        // Read from the database itself, so the result does not depend on what the journal shows.
        EXPECT_EQ(value(QStringLiteral("Select Deleted From Vouchers Where Trans_id = %1").arg(id)).toInt(),
                  c.deleted ? 1 : 0)
            << c.deleteRight;
    }
}

// Gives four patients the balances 300, 200, -50 and 0 (Debits less Credits), so the list has
// debtors, one patient in credit and one to leave out.
class Receivables : public Lists
{
protected:
    void SetUp() override
    {
        Lists::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(store({
            "Update Customers Set Debits = 300 Where Cust_id = 1001",
            "Update Customers Set Debits = 200 Where Cust_id = 1002",
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Debits, Credits, Is_active) "
            "Values (1003, 7, 12, 'ناصر', 'Nasser', 0, 50, 1), (1004, 7, 13, 'خالد', 'Khalid', 0, 0, 1)",
        }));
    }
};

TEST_F(Receivables, TotalFindAndTheFourOrders)
{
    TRemainingReceivables list;
    ASSERT_TRUE(list.Open());
    EXPECT_EQ(list.db().RecordCount(), 3) << "a patient whose account never moved is not listed";
    // 300 + 200 - 50 = 450: the patient in credit lowers the total.
    EXPECT_EQ(list.TotalDues(), Currency(450));
    EXPECT_EQ(list.lbDues->text(), QStringLiteral("Total dues: 450.00 "));
    EXPECT_EQ(list.lbCount->text(), QStringLiteral("Total records: 3"));
    ASSERT_TRUE(list.db().Locate(QStringLiteral("Cust_id"), 1003));
    // A negative balance appears as a positive amount under Credits, with Debits left at zero.
    EXPECT_EQ(list.db().FieldByName(QStringLiteral("Credits")).AsCurrency(), Currency(50));
    EXPECT_EQ(list.db().FieldByName(QStringLiteral("Debits")).AsCurrency(), Currency());

    struct Order
    {
        const char *item;
        QList<int> patients;
    };
    // Each entry pairs a menu action's object name with the expected patients. By rising dues the
    // balances run -50, 200, 300, hence 1003, 1002, 1001; by falling dues the reverse.
    const Order orders[] = {{"mFiles", {1001, 1002, 1003}},
                            {"mDuesAsc", {1003, 1002, 1001}},
                            {"mDuesDesc", {1001, 1002, 1003}},
                            {"mNames", {1001, 1002, 1003}}};
    for (const Order &o : orders) {
        list.SortMenu->findChild<QAction *>(QString::fromLatin1(o.item))->trigger();
        EXPECT_EQ(column(list.db(), "Cust_id"), o.patients) << o.item;
    }
    // With the first names the name order equals the file order and proves little. The new name
    // begins with the last letter of the Arabic alphabet, so 1001 must move to the end. It also
    // shows that Refresh keeps the order chosen last, by name.
    store({"Update Customers Set Cust_name = 'يحيى' Where Cust_id = 1001"});
    list.btnRefresh->click();
    EXPECT_EQ(column(list.db(), "Cust_id"), (QList<int>{1002, 1003, 1001})) << "by the Arabic name";

    // Find: only patients who owe money, the typed text as text.
    ASSERT_NO_FATAL_FAILURE(store({
        "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Debits, Credits, Is_active) "
        "Values (1005, 7, 14, 'اوبراين', 'O''Brien', 10, 0, 1), (1006, 7, 15, 'نجوم', '5 Stars', 10, 0, 1)",
    }));
    // The two patients just stored are not in the open list until it is loaded again.
    list.LoadReceivables();
    struct Find
    {
        const char *typed;
        int found; // 0: "No matched records."
    };
    // The quote in O'Brien must not break the search, and "sae" shows that a part of a name in
    // small letters is enough. Nasser is listed but is in credit, so he is not found. A typed %
    // has no special meaning and matches nothing, while "*Stars" does reach "5 Stars".
    const Find finds[] = {{"O'Brien", 1005}, {"sae", 1002}, {"Nasser", 0}, {"%Stars", 0}, {"*Stars", 1006}};
    for (const Find &f : finds) {
        // Starts each search from the first row, so the row found before cannot pass for this
        // result.
        list.db().First();
        messages.clear();
        // FindName is called directly and not by a click, so the guard is put round it here; the
        // outcome is then read from the recorded messages.
        RunGuarded([&] { list.FindName(QString::fromLatin1(f.typed)); });
        if (f.found == 0) {
            EXPECT_EQ(messages.lastText(), QStringLiteral("No matched records.")) << f.typed;
        } else {
            EXPECT_EQ(messages.count(), 0) << f.typed << ": " << messages.lastText().toStdString();
            EXPECT_EQ(list.db().FieldByName(QStringLiteral("Cust_id")).AsInteger(), f.found) << f.typed;
        }
    }
}

TEST_F(Receivables, PrintAndCollectForTheSelectedPatient)
{
    CommandRegistryScope commands;
    QStringList printed;
    // Stands in for the report command and records the order text it is given, so no report is
    // needed here.
    RegisterCommand(QStringLiteral("PrintRep401Ordered"),
                    CommandTextProc([&](const QString &order) { printed << order; }));
    invoice(1, 1, "300", "100");
    TRemainingReceivables list;
    ASSERT_TRUE(list.Open());
    // The order chosen in the menu must reach the report: the command receives the same sorting as
    // text, with the name deciding between equal dues.
    list.SortMenu->findChild<QAction *>(QStringLiteral("mDuesDesc"))->trigger();
    list.btnPrint->click();
    EXPECT_EQ(printed, QStringList{QStringLiteral("[Debits]-[Credits] Desc, Cust_name")});

    ASSERT_TRUE(list.db().Locate(QStringLiteral("Cust_id"), Patient));
    // Must be ready before the click, since the modal choice of invoice opens inside it; Ok
    // accepts the invoice offered.
    whenModal<TSelectBill>([](TSelectBill &bills) { bills.btnOk->click(); });
    list.btnCollect->click();
    TVoucherCollect *opened = openWindow<TVoucherCollect>();
    ASSERT_TRUE(opened) << messages.lastText().toStdString();
    // The window proposes what is still open on the invoice: 300 - 100 = 200.
    EXPECT_EQ(opened->db().FieldByName(QStringLiteral("Credits")).AsCurrency(), Currency(200));
}

TEST_F(Receivables, BothListsInBothLanguages)
{
    invoice(1, 1, "300", "0");
    collect(1, "100");
    // Relies on the first voucher saved having the number 1. The journal picture then shows a
    // deleted row beside a live one.
    ASSERT_TRUE(dm.MethodAdminClient()->DeleteVoucher(0, 1));
    collect(1, "50");
    for (bool arabic : {false, true}) {
        // Set before the windows are created, so each is built in the language it is pictured in.
        Vel::SetAppRightToLeft(arabic);
        const QString suffix = arabic ? QStringLiteral("-ar.png") : QStringLiteral("-en.png");
        QImage shots[2];
        {
            TDailyTrans journal;
            ASSERT_TRUE(journal.Open());
            journal.show();
            QApplication::processEvents();
            shots[0] = journal.grab().toImage();
            EXPECT_TRUE(shots[0].save(testsupport::screenshotFolder() + QStringLiteral("/Daily_Trans") + suffix));
        }
        {
            TRemainingReceivables list;
            ASSERT_TRUE(list.Open());
            list.show();
            QApplication::processEvents();
            shots[1] = list.grab().toImage();
            EXPECT_TRUE(
                shots[1].save(testsupport::screenshotFolder() + QStringLiteral("/Remaining_Receivables") + suffix));
        }
        // The pictures are saved for looking at; the only check on their content is that the two
        // windows differ.
        EXPECT_NE(shots[0], shots[1]);
    }
    // The language is shared by the whole program, so later tests must find it left to right
    // again.
    Vel::SetAppRightToLeft(false);
}

} // namespace
