// The collecting voucher and the bill picker against the application server
// on loopback, the window driven offscreen: what a new voucher proposes and
// refuses, the exact postings of a save and of edits, a failure after the
// reversal, a deleted voucher, cheque and card data, the picker's modes,
// numbers taken by two clients at once, the rights on the form and on the
// server, the main window's "Patient Collecting", print, refresh, activation
// and cancel, and the window in both languages; the money flows in the
// Gregorian and the Hijri working calendar.
#include "client/finance/VouchersOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/finance/Select_Bill.h"
#include "client/finance/Select_BillRules.h"
#include "client/finance/Voucher_Collect.h"
#include "client/patients/Cust_Select.h"
#include "client/services/MoneyServiceClient.h"
#include "platform/remote/RemoteConnection.h"
#include "server/core/WriteTransaction.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbEditButton.h"
#include "toolkit/TveldbSpeedButton.h"
#include "support/TestSupport.h"

#include <QPointer>
#include <atomic>
#include <thread>

using namespace financetest;
using finance::MoneyRefusal;

namespace {

// Works the collecting window and the bill picker against a running server, and checks both what
// the user is shown and what the database holds afterwards. Most tests follow one path: write an
// invoice, open a form, set its fields, click Save, then read the month rows of the patient and
// the cash box together with the amount paid on the bill. After a refusal the form must keep its
// input and the rows must stay as they were. Texts shown to the user gather in `messages`, so a
// test clears it before a step whose message it checks. The money tests run once for each
// calendar, the others once.
const QString tooHigh = QStringLiteral("The amount paid is greater than required amount.");
const QString incorrectAmount = QStringLiteral("Incorrect amount of money.");
const QString chequeInfo = QStringLiteral("Please enter all cheque information correctly.");
const QString deletedText = QStringLiteral("This record has been deleted.");

class CollectOnServer : public VouchersOnServer
{
protected:
    // Gives null when the window refuses to open, with the reason left in `messages`, so callers
    // test the result first. Number 0 asks for a new voucher, and the default cap of -1 sets no
    // limit below the due.
    std::unique_ptr<TVoucherCollect> open(int billType, int billId, int voucherNumber, Currency cap = Currency(-1))
    {
        auto form = std::make_unique<TVoucherCollect>(billType, billId, voucherNumber, cap);
        if (!form->Open())
            return nullptr;
        return form;
    }
    Field &field(TVoucherForm &form, const char *name) { return form.db().FieldByName(QString::fromLatin1(name)); }

    // A cash voucher of `amount` on the invoice through the window; its number.
    int collect(int billType, int billId, const char *amount)
    {
        auto form = open(billType, billId, 0);
        if (!form)
            return 0;
        // Overwrites the amount the new voucher proposes, which is the whole due.
        field(*form, "Credits").SetAsCurrency(money(amount));
        form->btnSave->click();
        // Reaching Browse is the sign that the save went through; a refused save stays in Insert
        // and gives 0. Voucher numbers start at 1, so callers can test for a result above 0.
        return form->db().State() == DataSetState::Browse ? field(*form, "Trans_id").AsInteger() : 0;
    }
};

// The window's money flows run in each working calendar: Gregorian, and
// Hijri with the adjustments 0 and 1.
class CollectInEitherCalendar : public CollectOnServer, public ::testing::WithParamInterface<moneytest::Calendar>
{
protected:
    // Hands over the calendar of the running instance, so one test body covers each of them.
    moneytest::Calendar calendar() const override { return GetParam(); }
};

// One window goes through the whole life of a new voucher: the proposal, two refused saves, a
// refused keystroke and the save that succeeds. Using the same window shows that a refusal does
// not spoil the next try.
TEST_P(CollectInEitherCalendar, ANewVoucherProposesTheDueRefusesTooMuchOrNothingAndPostsExactly)
{
    // This writes the bill alone. The debit on the next line puts the same 146 on the patient's
    // account; without it the payment would end as a credit balance instead of a settled one.
    invoice(1, 1, "146", "0");
    ASSERT_NO_FATAL_FAILURE(debit(Patient, "146"));
    auto form = open(1, 1, 0);
    ASSERT_TRUE(form) << messages.lastText().toStdString();
    // The window opens in Insert with its fields filled from the bill and the patient, and nothing
    // is stored until Save.
    EXPECT_EQ(form->db().State(), DataSetState::Insert);
    EXPECT_EQ(field(*form, "Credits").AsCurrency(), Currency(146));
    EXPECT_EQ(field(*form, "Cust_id").AsCurrency(), Currency(Patient));
    EXPECT_EQ(field(*form, "Doctor_id").AsInteger(), 4);
    EXPECT_EQ(form->xCustName->text(), QStringLiteral("Ahmad Ali"));
    EXPECT_EQ(form->xFileType->text(), QStringLiteral("General (10)"));
    EXPECT_EQ(form->xClass->text(), QStringLiteral("Gold"));
    EXPECT_TRUE(form->xBalance->text().contains(QStringLiteral("146"))) << form->xBalance->text().toStdString();
    EXPECT_EQ(form->xBillInfo->text(), QStringLiteral("Normal patient (1)"));

    struct Refused
    {
        const char *amount;
        QString message;
    };
    // One above the due of 146, then nothing at all: the two ends of the allowed range.
    for (const Refused &r : {Refused{"147", tooHigh}, Refused{"0", incorrectAmount}}) {
        messages.clear();
        field(*form, "Credits").SetAsCurrency(money(r.amount));
        form->btnSave->click();
        EXPECT_EQ(messages.lastText(), r.message) << r.amount;
        EXPECT_EQ(form->db().State(), DataSetState::Insert) << "the input stays";
        EXPECT_EQ(voucherCount(0), 0);
    }
    // A negative amount is refused as it is typed, and the field keeps its value.
    messages.clear();
    // SetText takes the path of typed input, where the refusal is raised at once. RunGuarded shows
    // the error and answers false, so the test can go on.
    EXPECT_FALSE(RunGuarded([&] { field(*form, "Credits").SetText(QStringLiteral("-5")); }));
    EXPECT_EQ(messages.lastText(), incorrectAmount);
    // The value kept is the 0 from the last refused save, not the 146 first proposed.
    EXPECT_EQ(field(*form, "Credits").AsCurrency(), Currency());

    messages.clear();
    field(*form, "Credits").SetAsCurrency(Currency(146));
    form->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    ASSERT_EQ(form->db().State(), DataSetState::Browse);
    EXPECT_EQ(field(*form, "Trans_id").AsInteger(), 1);
    // A Month holds debits, then credits. The payment is a credit for the patient, next to the 146
    // owed, while the same money is a debit in the cash box checked below.
    EXPECT_EQ(custMonth(Patient, today), (Month{Currency(146), Currency(146)}));
    EXPECT_EQ(patientDebits(), Currency()) << "146 owed and 146 paid: the balance is settled";
    EXPECT_EQ(patientCredits(), Currency());
    EXPECT_EQ(cashMonth(today), (Month{Currency(146), Currency()}));
    EXPECT_EQ(amountOf(1, 1), Currency(146));
    // The bill's own row must show the payment too: 146 due less 146 collected leaves 0.
    EXPECT_EQ(form->Bill().FieldByName(QStringLiteral("Dues")).AsCurrency(), Currency()) << "nothing left due";
    EXPECT_EQ(form->xBalance->text(), QString()) << "the header shows the settled balance";
    EXPECT_EQ(value(QStringLiteral("Select Bill_id From Vouchers Where Trans_type = 0")).toInt(), 1);
}

// An edit of a saved voucher has to undo what the first save posted before it posts the new
// values. Each case looks at four month rows and the bill, so an effect left behind in the old
// month or posted twice shows up as a wrong difference.
TEST_P(CollectInEitherCalendar, EditsTakeTheOldEffectOutAndPostTheNewOne)
{
    // The date of a receipt may be typed, on the screen and at the server.
    SetupData.DateTime_allowed = true;
    // The flag set above serves the window, and this row serves the server. The old row is deleted
    // first, so the setting is present once whether or not it existed.
    ASSERT_NO_FATAL_FAILURE(store({"Delete From Settings Where Setting_id = 144",
                                   "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) "
                                   "Values (144, 'DateTime_allowed', 'True', 0, 0)"}));
    // Lies in another month than today, so the old and the new date fall into different month rows
    // and a move between them can be seen.
    const QDate next = nextMonth();
    struct Case
    {
        const char *what;
        const char *total;
        std::function<void(TVoucherCollect &)> edit;
        // Differences made by the edit, not balances. An empty Month means the row must not
        // change.
        Month custNow, custNext, cashNow, cashNext; // the change of each month row
        // Changes with the sum collected alone; moving the date or the way of paying leaves it at
        // 0.
        Currency amount; // the change of Bills_a.Amount
    };
    // Each voucher starts as 100 in cash today. Lowering it to 60 takes 40 from the patient's
    // credits, the cash box and the bill. Turning it into a cheque takes the 100 out of the cash
    // box alone, since patient and bill are still paid. Moving the date shifts 100 from one month
    // to the next in both ledgers. The last case has nothing left due, so 60 is accepted because
    // the voucher's own 100 is given back first.
    const Case cases[] = {
        {"cash 100 to 60",
         "146",
         [&](TVoucherCollect &f) { field(f, "Credits").SetAsCurrency(60); },
         {{}, money("-40")},
         {},
         {money("-40"), {}},
         {},
         money("-40")},
        {"cash to cheque",
         "146",
         [&](TVoucherCollect &f) {
             // A cheque is refused unless number, maturity and bank are all given, so the case
             // sets the three together.
             field(f, "Pay_method").SetAsInteger(1);
             field(f, "Check_id").SetAsString(QStringLiteral("4411"));
             field(f, "Check_date").SetAsInteger(intDate(next));
             field(f, "Check_bank").SetAsString(QStringLiteral("Riyad Bank"));
         },
         {},
         {},
         {money("-100"), {}},
         {},
         {}},
        {"the date moved to the next month",
         "146",
         [&](TVoucherCollect &f) { field(f, "Trans_date").SetAsInteger(intDate(next)); },
         {{}, money("-100")},
         {{}, Currency(100)},
         {money("-100"), {}},
         {Currency(100), {}},
         {}},
        {"a fully paid invoice lowered",
         "100",
         [&](TVoucherCollect &f) { field(f, "Credits").SetAsCurrency(60); },
         {{}, money("-40")},
         {},
         {money("-40"), {}},
         {},
         money("-40")},
    };
    int billId = 0;
    for (const Case &c : cases) {
        ++billId;
        // A fresh invoice for each case keeps the bill's due independent of the cases before it.
        invoice(1, billId, c.total, "0");
        const int id = collect(1, billId, "100");
        ASSERT_GT(id, 0) << c.what << messages.lastText().toStdString();
        // Read after the first save and before the edit. Earlier cases have left money in the same
        // month rows, so the figures have to be compared with this state and not with zero.
        const Month custNow = custMonth(Patient, today), custNext = custMonth(Patient, next);
        const Month cashNow = cashMonth(today), cashNext = cashMonth(next);
        const Currency amount = amountOf(1, billId);

        auto form = open(1, billId, id);
        ASSERT_TRUE(form) << c.what;
        EXPECT_EQ(form->db().State(), DataSetState::Browse);
        // A saved voucher opens in Browse, so editing is started before its fields are set.
        form->db().Edit();
        c.edit(*form);
        messages.clear();
        form->btnSave->click();
        EXPECT_EQ(messages.count(), 0) << c.what << ": " << messages.lastText().toStdString();
        EXPECT_EQ(form->db().State(), DataSetState::Browse) << c.what;
        // Compares side by side, so a change posted to debits instead of credits is not hidden by
        // an equal net.
        const auto change = [](Month after, Month before) {
            return Month{after.debits - before.debits, after.credits - before.credits};
        };
        EXPECT_EQ(change(custMonth(Patient, today), custNow), c.custNow) << c.what;
        EXPECT_EQ(change(custMonth(Patient, next), custNext), c.custNext) << c.what;
        EXPECT_EQ(change(cashMonth(today), cashNow), c.cashNow) << c.what;
        EXPECT_EQ(change(cashMonth(next), cashNext), c.cashNext) << c.what;
        EXPECT_EQ(amountOf(1, billId) - amount, c.amount) << c.what;
    }
    EXPECT_EQ(voucherCount(0), 4) << "edits keep their vouchers";
}

// The old effect and the new one belong to one transaction: if the work stops between them, the
// ledgers must not be left with the old 100 taken out and the 60 missing.
TEST_P(CollectInEitherCalendar, AFailureAfterTheReversalLeavesLedgersAndAmountAsTheyWere)
{
    invoice(1, 1, "146", "0");
    const int id = collect(1, 1, "100");
    ASSERT_GT(id, 0);
    const Month cust = custMonth(Patient, today), cash = cashMonth(today);
    auto form = open(1, 1, id);
    ASSERT_TRUE(form);
    form->db().Edit();
    field(*form, "Credits").SetAsCurrency(60);
    // The hook is asked by step name and fails the one step reached after the old posting is
    // reversed and before the new one is made, the moment when a partial write would do the most
    // harm.
    WriteTransaction::SetFaultHook([](const QString &name) { return name == QLatin1String("SaveVoucher.reversed"); });
    messages.clear();
    form->btnSave->click();
    // Removed right after the click, so that the second save below and later tests do not meet the
    // same failure.
    WriteTransaction::SetFaultHook(nullptr);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
    EXPECT_EQ(form->db().State(), DataSetState::Edit) << "the input stays for another try";
    // The failed save has already touched these rows inside its transaction; equal figures show
    // that all of it was rolled back.
    EXPECT_EQ(custMonth(Patient, today), cust);
    EXPECT_EQ(cashMonth(today), cash);
    EXPECT_EQ(amountOf(1, 1), Currency(100));
    EXPECT_EQ(patientCredits(), Currency(100));
    EXPECT_EQ(moneyOf(value(QStringLiteral("Select Credits From Vouchers"))), Currency(100));

    messages.clear();
    // The same window saves its kept input without being reopened, and 100 becomes 60 once in the
    // bill and in the cash box.
    form->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(amountOf(1, 1), Currency(60));
    EXPECT_EQ(cashMonth(today), (Month{Currency(60), {}}));
}

// Here the server turns the save down by its own rule instead of failing, and the user must read
// the reason.
TEST_P(CollectInEitherCalendar, ARefusedReversalSaysWhyAndChangesNothing)
{
    invoice(1, 1, "146", "0");
    const int id = collect(1, 1, "100");
    ASSERT_GT(id, 0);
    // The 100 collected in cash has left the box again.
    finance::VoucherSaveRequest draw;
    draw.voucher.transType = finance::Draw;
    draw.voucher.transDate = intDate(today);
    // The adjustment goes with the date. In a Hijri calendar the draw needs it to fall on the same
    // real day as the collection.
    draw.voucher.iAdjust = calendar().adjust;
    draw.voucher.debits = Currency(100);
    // The cash box now shows 100 in and 100 out, so nothing is left to give back.
    ASSERT_TRUE(SaveVoucher(draw).ok());
    const Month cust = custMonth(Patient, today), cash = cashMonth(today);

    // Lowering the collection to 60 would take 40 the box no longer holds.
    auto form = open(1, 1, id);
    ASSERT_TRUE(form);
    form->db().Edit();
    field(*form, "Credits").SetAsCurrency(60);
    messages.clear();
    form->btnSave->click();
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("cash box"))) << messages.lastText().toStdString();
    EXPECT_EQ(form->db().State(), DataSetState::Edit) << "the input stays";
    EXPECT_EQ(custMonth(Patient, today), cust);
    EXPECT_EQ(cashMonth(today), cash);
    EXPECT_EQ(amountOf(1, 1), Currency(100));
    // The draw is stored in the same table, so the query is narrowed to collecting vouchers.
    EXPECT_EQ(moneyOf(value(QStringLiteral("Select Credits From Vouchers Where Trans_type = 0"))), Currency(100));
}

// The window and the server guard a deleted voucher separately. The first half shows that the
// window will not start an edit, the second sends the save without a window.
TEST_P(CollectInEitherCalendar, ADeletedVoucherOpensReadOnlyAndTheServerRefusesItsSave)
{
    invoice(1, 1, "146", "0");
    const int id = collect(1, 1, "100");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(dm.MethodAdminClient()->DeleteVoucher(0, id));
    const Month cust = custMonth(Patient, today), cash = cashMonth(today);
    // Deleting took the 100 back from the bill; the figures read above are therefore those after
    // the deletion.
    EXPECT_EQ(amountOf(1, 1), Currency());

    auto form = open(1, 1, id);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->xDeletedStatus->text(), deletedText);
    messages.clear();
    // The refusal comes when the edit starts, before a field can change, and the form stays in
    // Browse.
    EXPECT_FALSE(RunGuarded([&] { form->db().Edit(); }));
    EXPECT_EQ(messages.lastText(), deletedText);
    EXPECT_EQ(form->db().State(), DataSetState::Browse);

    // Sent anyway, the server refuses it: as read (deleted) and as if not deleted.
    finance::VoucherSaveRequest r;
    r.voucher.transType = 0;
    r.voucher.transId = id;
    r.voucher.transDate = intDate(today);
    r.voucher.credits = 60;
    // The stamp tells the server what the client had read of the voucher before changing it, so
    // the server can compare it with the stored row.
    finance::VoucherStamp stamp;
    stamp.transDate = intDate(today);
    stamp.custId = Patient;
    stamp.credits = 100;
    stamp.deleted = true;
    r.original = stamp;
    EXPECT_EQ(SaveVoucher(r).refusal, MoneyRefusal::RecordDeleted);
    // The stamp now claims a voucher that was not deleted, which no longer agrees with the row, so
    // the answer changes from RecordDeleted to RecordChanged. The request holds a copy and has to
    // be given the stamp again.
    stamp.deleted = false;
    r.original = stamp;
    EXPECT_EQ(SaveVoucher(r).refusal, MoneyRefusal::RecordChanged);
    EXPECT_EQ(custMonth(Patient, today), cust);
    EXPECT_EQ(cashMonth(today), cash);
    EXPECT_EQ(amountOf(1, 1), Currency());
}

// Supplies the calendars to the TEST_P bodies above, which have no parameter to run with
// otherwise, and names each instance after its calendar.
INSTANTIATE_TEST_SUITE_P(Calendars, CollectInEitherCalendar, moneytest::EveryCalendar(), moneytest::CalendarName);

// Cheques need number, bank and a real maturity date, while a card passes without a number.
TEST_F(CollectOnServer, ChequeAndCardData)
{
    invoice(1, 1, "146", "0");
    struct Case
    {
        const char *what;
        int payMethod;
        const char *number;
        int date;
        const char *bank;
        QString message; // empty: saved
    };
    // Four refused cheques, then a card and a complete cheque. The number of two spaces shows that
    // blanks do not count as a number.
    const Case cases[] = {
        {"cheque without bank", 1, "4411", 20260310, "", chequeInfo},
        {"cheque without number", 1, "  ", 20260310, "Riyad Bank", chequeInfo},
        {"cheque maturing on 31 February", 1, "4411", 20260231, "Riyad Bank", chequeInfo},
        {"cheque without maturity", 1, "4411", 0, "Riyad Bank", chequeInfo},
        {"card without number", 2, "", 0, "", QString()},
        {"complete cheque", 1, "4411", 20260310, "Riyad Bank", QString()},
    };
    // Grows with each accepted case and is compared after every one, so a refused voucher that was
    // stored anyway is noticed at once.
    int saved = 0;
    for (const Case &c : cases) {
        auto form = open(1, 1, 0);
        ASSERT_TRUE(form) << c.what;
        // Well below the 146 due, so the amount cannot be the reason for a refusal.
        field(*form, "Credits").SetAsCurrency(10);
        field(*form, "Pay_method").SetAsInteger(c.payMethod);
        field(*form, "Check_id").SetAsString(QString::fromLatin1(c.number));
        field(*form, "Check_date").SetAsInteger(c.date);
        field(*form, "Check_bank").SetAsString(QString::fromLatin1(c.bank));
        if (c.payMethod == 2)
            field(*form, "Card_type").SetAsInteger(1);
        messages.clear();
        form->btnSave->click();
        if (c.message.isEmpty()) {
            EXPECT_EQ(messages.count(), 0) << c.what << ": " << messages.lastText().toStdString();
            ++saved;
        } else {
            EXPECT_EQ(messages.lastText(), c.message) << c.what;
        }
        EXPECT_EQ(voucherCount(0), saved) << c.what;
    }
    EXPECT_EQ(cashMonth(today), Month{}) << "cheques and cards never reach the cash box";
    // Two vouchers of 10 were accepted, the card and the complete cheque; both count for the
    // patient.
    EXPECT_EQ(patientCredits(), Currency(20));
    EXPECT_EQ(value(QStringLiteral("Select Card_type From Vouchers Where Pay_method = 2")).toInt(), 1);
}

// One patient gets a bill for each situation, and each mode must list exactly the fitting ones.
TEST_F(CollectOnServer, TheBillPickerListsByMode)
{
    // A patient apart from the fixture's usual one, so bill 6 can show that other patients' bills
    // stay out.
    const int P = 1002;
    invoice(1, 1, "100", "100", P); // paid
    invoice(1, 2, "100", "40", P); // 60 due
    invoice(2, 3, "100", "130", P); // 30 paid beyond the net
    invoice(1, 4, "100", "0", P, true); // voided
    // 0.3 less 0.1 and 0.2 is exactly 0 in decimal money. Binary floating point would leave a tiny
    // rest, and the bill would turn up as due or overpaid.
    invoice(1, 5, "0.3", "0", P, false, "0.1", "0.2"); // neither due nor overpaid
    invoice(1, 6, "50", "0", Patient); // another patient's
    struct Case
    {
        int mode;
        QList<int> bills;
    };
    // Bill 4 is voided and missing even when all are asked for. Mode 9 is none of the known ones
    // and lists the same bills as BillsAll.
    const Case cases[] = {{BillsOverpaid, {3}}, {BillsDue, {2}}, {BillsAll, {1, 2, 3, 5}}, {9, {1, 2, 3, 5}}};
    for (const Case &c : cases) {
        TSelectBill picker;
        ASSERT_TRUE(picker.LoadBills(c.mode, Currency(P))) << c.mode;
        QList<int> bills;
        for (picker.db.First(); !picker.db.Eof(); picker.db.Next()) {
            bills << picker.db.FieldByName(QStringLiteral("Bill_id")).AsInteger();
            const int id = bills.last();
            const Currency debits = picker.db.FieldByName(QStringLiteral("Debits")).AsCurrency();
            const Currency credits = picker.db.FieldByName(QStringLiteral("Credits")).AsCurrency();
            // Debits hold what is still due and credits what was paid beyond the net: 100 - 40
            // gives 60 for bill 2, 130 - 100 gives 30 for bill 3. The other bills show 0 on both
            // sides.
            EXPECT_EQ(debits, id == 2 ? Currency(60) : Currency()) << c.mode << " bill " << id;
            EXPECT_EQ(credits, id == 3 ? Currency(30) : Currency()) << c.mode << " bill " << id;
        }
        // Put in order of number before comparing, since the picker sorts by day and time and this
        // test is about which bills appear.
        std::sort(bills.begin(), bills.end());
        EXPECT_EQ(bills, c.bills) << c.mode;
    }
    EXPECT_EQ(messages.count(), 0);

    // Nothing due: the picker says so and answers no bill.
    store({"Update Bills_a Set Amount = 100 Where Bill_id = 2"});
    // Values no bill can have, so the check after the refusal shows that the picker left the
    // number alone.
    int billType = -1, billId = -1;
    EXPECT_FALSE(SelectBill(billType, billId, BillsDue, Currency(P)));
    EXPECT_EQ(messages.lastText(), QStringLiteral("No deserved money left."));
    EXPECT_EQ(billId, -1);

    // Confirmed with Enter, the current row is the answer.
    whenModal<TSelectBill>([](TSelectBill &picker) {
        // Runs while the SelectBill call below is blocked in its dialog, which is why it is set up
        // before that call.
        picker.db.Locate(QStringLiteral("Bill_id"), 3);
        QTest::keyClick(picker.G, Qt::Key_Return);
    });
    EXPECT_TRUE(SelectBill(billType, billId, BillsAll, Currency(P)));
    // The type comes back with the number, because a number alone does not identify a bill; bill 3
    // was written with type 2.
    EXPECT_EQ(billType, 2);
    EXPECT_EQ(billId, 3);
}

// Each save has to take the next voucher number and add to the same bill. Two clients at once show
// whether both steps hold when they overlap.
TEST_F(CollectOnServer, TwoClientsSavingAtOnceTakeDistinctNumbers)
{
    invoice(1, 1, "1000", "0");
    constexpr int Each = 5;
    // Atomic because both client threads add to it.
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 2; ++c)
        clients.emplace_back([&] {
            // Each thread builds its own connection and logs in on it, so the two saves really
            // reach the server as separate clients.
            remote::ConnectionSettings s;
            s.kind = remote::ConnectionKind::Network;
            s.host = QStringLiteral("127.0.0.1");
            s.tcpPort = server->tcpPort();
            s.timeoutMs = 30000;
            remote::RemoteConnection conn(s);
            QString error;
            // The login is tried only after the connection has opened, because || stops at the
            // first failure.
            if (!conn.open(&error)
                || !conn.call(QStringLiteral("TUserSecurity.Login_User"),
                              {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")})
                        .result.toBool()) {
                // A client that cannot log in counts as all of its saves failed, so the total
                // stays the number of vouchers missing.
                failures += Each;
                return;
            }
            TMoneyServiceClient money(conn);
            for (int i = 0; i < Each; ++i) {
                finance::VoucherSaveRequest r;
                r.voucher.transType = 0;
                r.voucher.transDate = 20260310;
                r.voucher.billType = 1;
                r.voucher.billId = 1;
                r.voucher.credits = 10;
                // An exception leaving a thread's function would end the whole test program, so a
                // failed call is counted here instead.
                try {
                    if (!money.SaveVoucher(r).ok())
                        ++failures;
                } catch (const RemoteCallError &) {
                    ++failures;
                }
            }
        });
    // Both clients must be finished before the counter and the rows are read.
    for (auto &t : clients)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    QList<int> ids;
    for (const auto &r : db->execute(QStringLiteral("Select Trans_id From Vouchers Order By 1")).rows)
        ids << r.value(0).toInt();
    // Two clients with five saves each give exactly 1 to 10: no number twice and none skipped.
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Ten payments of 10 make 100; a smaller sum would mean that one client had overwritten the
    // other's addition.
    EXPECT_EQ(amountOf(1, 1), Currency(100));
}

// Each right is checked twice, at the window and by a request sent straight to the server, since
// hiding a button does not stop a request.
TEST_F(CollectOnServer, OpenAddAndEditRightsOnTheFormAndOnTheServer)
{
    invoice(1, 1, "146", "0");
    const int id = collect(1, 1, "100");
    ASSERT_GT(id, 0);
    // The new voucher that the tests below send without a window.
    finance::VoucherSaveRequest fresh;
    fresh.voucher.transType = 0;
    fresh.voucher.transDate = intDate(today);
    fresh.voucher.billType = 1;
    fresh.voucher.billId = 1;
    fresh.voucher.credits = 5;
    // Starts as a copy of the new voucher; the number and the stamp turn it into an edit of the
    // saved one.
    finance::VoucherSaveRequest change = fresh;
    change.voucher.transId = id;
    // Repeats the voucher as it is stored now, with credits of 100 and not deleted.
    change.original = finance::VoucherStamp{intDate(today), Patient, Currency(), Currency(100), 0, false, {}};

    // No Open right: nothing opens.
    ASSERT_NO_FATAL_FAILURE(loginAs(60, "NoOpen", {right("Voucher_Collect", false, true, true, true)}));
    messages.clear();
    ShowVoucherCollect(1, 1, 0, Currency(-1));
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    // Looks through all top-level windows, as ShowVoucherCollect hands back no form to test.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<TVoucherCollect *>(w) && w->isVisible());

    // No Add right: a new voucher does not open, and the server refuses one.
    ASSERT_NO_FATAL_FAILURE(loginAs(61, "NoAdd", {right("Voucher_Collect", true, false, true, true)}));
    messages.clear();
    EXPECT_FALSE(open(1, 1, 0));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Sorry, you are not permitted to add."));
    EXPECT_EQ(SaveVoucher(fresh).refusal, MoneyRefusal::NoPermission);
    // Lowers the stored voucher from 100 to 5, which the later sum on the bill relies on.
    EXPECT_TRUE(SaveVoucher(change).ok()) << "an edit needs Edit only";
    // The stamp follows the stored 5, so that the refusal further down is about the missing right
    // and not about an outdated stamp.
    change.original->credits = 5;

    // No Edit right: a saved voucher shows but cannot change.
    ASSERT_NO_FATAL_FAILURE(loginAs(62, "NoEdit", {right("Voucher_Collect", true, true, false, true)}));
    auto form = open(1, 1, id);
    ASSERT_TRUE(form);
    messages.clear();
    // The window shows the voucher but stops the edit when it starts, in the same way as for a
    // deleted one.
    EXPECT_FALSE(RunGuarded([&] { form->db().Edit(); }));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Sorry, you are not permitted to edit."));
    change.voucher.credits = 7;
    EXPECT_EQ(SaveVoucher(change).refusal, MoneyRefusal::NoPermission);
    EXPECT_TRUE(SaveVoucher(fresh).ok());
    EXPECT_EQ(amountOf(1, 1), Currency(10)) << "5 by the edit, 5 by the new voucher";
}

// Goes through both pickers as a user would from the main window, then checks that the voucher
// stands on the chosen bill.
TEST_F(CollectOnServer, PatientCollectingPicksAPatientThenABillWithMoneyDue)
{
    // Fully paid, so the bill picker must not offer it; the next invoice still owes 50.
    invoice(1, 1, "146", "146");
    invoice(1, 2, "80", "30");
    ASSERT_NO_FATAL_FAILURE(store({"Update Customers Set Is_active = 0 Where Cust_id = 1002"}));
    // Starts as true, so the check below also fails if the patient picker never opened and the
    // handler did not run.
    bool listedInactive = true;
    whenModal<TCustSelectForm>([&](TCustSelectForm &patients) {
        listedInactive = patients.db().Locate(QStringLiteral("Cust_id"), 1002);
        // Set up before the patient is chosen, because choosing leads on to the bill picker, which
        // then waits for an answer.
        whenModal<TSelectBill>([](TSelectBill &bills) { bills.btnOk->click(); });
        patients.db().Locate(QStringLiteral("Cust_id"), Patient);
        patients.Select();
    });
    NewVoucherCollect();
    EXPECT_FALSE(listedInactive);
    TVoucherCollect *opened = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<TVoucherCollect *>(w); f && f->isVisible())
            opened = f;
    ASSERT_TRUE(opened) << messages.lastText().toStdString();
    // Bill 2 is the only one with money due, so confirming the first row picks it.
    EXPECT_EQ(field(*opened, "Bill_id").AsInteger(), 2);
    EXPECT_EQ(field(*opened, "Credits").AsCurrency(), Currency(50));
    // Closed here because the second half expects no collecting window to be visible.
    opened->close();

    // Cancelling the patient picker opens nothing.
    whenModal<TCustSelectForm>([](TCustSelectForm &patients) { patients.reject(); });
    NewVoucherCollect();
    // Windows closed earlier may still wait to be deleted. Without a running event loop such
    // deletions have to be asked for by type.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<TVoucherCollect *>(w) && w->isVisible());
}

// One saved voucher is printed, then changed behind the window's back to see when the window reads
// it again.
TEST_F(CollectOnServer, PrintRefreshActivationAndCancel)
{
    CommandRegistryScope commands;
    QStringList printed;
    // Stands in for the report: it keeps the argument instead of printing, so the test can see
    // what was asked for and how often.
    RegisterCommand(QStringLiteral("PrintRep503Voucher"),
                    CommandTextProc([&](const QString &argument) { printed << argument; }));
    invoice(1, 1, "146", "0");
    auto form = open(1, 1, 0);
    ASSERT_TRUE(form);
    // A new voucher has no number yet, so printing opens up after the save.
    EXPECT_FALSE(form->btnPrint->isEnabled()) << "nothing saved to print yet";
    form->btnSave->click();
    ASSERT_EQ(form->db().State(), DataSetState::Browse);
    form->btnPrint->click();
    // One click gives one call; the whole list is compared, so a second call would fail the test.
    EXPECT_EQ(printed, QStringList{QStringLiteral("1|1|0|0")});
    EXPECT_EQ(field(*form, "Trans_id").AsInteger(), 1) << "after printing the window still shows the saved voucher";

    // Written straight to the database, so the new remark can reach the window only through a
    // fresh read.
    store({"Update Vouchers Set Remarks = 'by phone' Where Trans_id = 1"});
    form->btnRefresh->click();
    EXPECT_EQ(field(*form, "Remarks").AsString(), QStringLiteral("by phone"));
    store({"Update Vouchers Set Remarks = 'at the desk' Where Trans_id = 1"});
    // Coming back to the window reads the voucher again, just as the Refresh button does.
    form->Activate();
    EXPECT_EQ(field(*form, "Remarks").AsString(), QStringLiteral("at the desk"));

    // Cancel on an abandoned new voucher closes its window.
    QPointer<TVoucherCollect> fresh = new TVoucherCollect(1, 1, 0, Currency(-1));
    // Created with plain new and not deleted by the test, since closing the window is expected to
    // destroy it.
    ASSERT_TRUE(fresh->Open());
    fresh->show();
    fresh->btnCancel->click();
    // The cancel may close the window through a posted event, so these are delivered first and the
    // deletions they cause afterwards.
    QApplication::sendPostedEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A QPointer turns null when its object is destroyed, so this proves more than a hidden window
    // would.
    EXPECT_TRUE(fresh.isNull());
    // Just the voucher saved at the start; the cancelled one left no row.
    EXPECT_EQ(voucherCount(0), 1);
}

// Opens the same new voucher once per language and compares the pictures, so a window that ignores
// the language is noticed.
TEST_F(CollectOnServer, TheWindowInBothLanguages)
{
    invoice(1, 1, "146", "0");
    ASSERT_NO_FATAL_FAILURE(debit(Patient, "146"));
    // Indexed by the language flag: 0 is English and 1 Arabic.
    QImage shots[2];
    for (bool arabic : {false, true}) {
        // Set before the window is built, so that it is created in the language under test.
        Vel::SetAppRightToLeft(arabic);
        auto form = open(1, 1, 0);
        ASSERT_TRUE(form);
        field(*form, "Pay_method").SetAsInteger(1);
        field(*form, "Check_id").SetAsString(QStringLiteral("4411"));
        form->show();
        QApplication::processEvents();
        EXPECT_EQ(form->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        shots[arabic] = form->grab().toImage();
        const QString file =
            testsupport::screenshotFolder()
            + (arabic ? QStringLiteral("/Voucher_Collect-ar.png") : QStringLiteral("/Voucher_Collect-en.png"));
        EXPECT_TRUE(shots[arabic].save(file));
        if (arabic) {
            EXPECT_EQ(form->xCustName->text(), QStringLiteral("أحمد علي"));
        }
        // Drops the unsaved voucher, so the next pass finds the invoice with its full due.
        form->db().Cancel();
    }
    Vel::SetAppRightToLeft(false);
    EXPECT_NE(shots[0], shots[1]);
}

// An invoice whose due has a third place (208.725): the balance beside the
// amount shows the same figure as the amount, with the places the settings
// give, in either language; F12 takes the whole due and settles the balance.
TEST_F(CollectOnServer, TheBalanceShowsTheSameFigureAsTheAmount)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        // The first pass pays its invoice in full, so the second needs one of its own.
        const int bill = arabic ? 2 : 1;
        invoice(1, bill, "208.725", "0");
        // The first pass ends with a settled balance, so this debit brings the patient to 208.725
        // again and both languages expect the same figure.
        ASSERT_NO_FATAL_FAILURE(debit(Patient, "208.725"));
        Vel::SetAppRightToLeft(arabic);
        auto form = open(1, bill, 0);
        ASSERT_TRUE(form) << messages.lastText().toStdString();
        form->show();
        form->activateWindow();
        // Keys and focus changes need an active window, so the test waits for it and stops if it
        // does not come.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Away from the amount (which, while typed into, holds the whole due).
        QTest::mouseClick(form->xRemarks, Qt::LeftButton);
        // 208.725 is rounded for display to 208.73; the field itself still holds the third place.
        EXPECT_EQ(form->xAmount->text(), QStringLiteral("208.73"));
        EXPECT_EQ(form->xBalance->text(), arabic ? QStringLiteral("208.73 مدين") : QStringLiteral("208.73 Debitor"));
        EXPECT_TRUE(form->grab().save(testsupport::screenshotFolder()
                                      + QStringLiteral("/Voucher_Collect-balance-%1.png").arg(arabic ? "ar" : "en")));
        // Sent to the form and not to an edit, so it is handled as the window's own shortcut.
        QTest::keyClick(form.get(), Qt::Key_F12);
        ASSERT_EQ(form->db().State(), DataSetState::Browse) << messages.lastText().toStdString();
        // The exact due has to be stored. Taking the displayed 208.73 would pay 0.005 too much,
        // and the balance below would not come out empty.
        EXPECT_EQ(amountOf(1, bill), money("208.725")) << "the whole due is taken, to the last place";
        EXPECT_EQ(form->xBalance->text(), QString()) << "settled";
    }
    Vel::SetAppRightToLeft(false);
}

} // namespace
