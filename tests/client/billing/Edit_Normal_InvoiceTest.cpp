// The cash invoice editor against the real server on loopback, driven
// offscreen: check 2 of the centre through the window, lines deleted and
// added again, the first payment and its refusal, the close rule, a failed
// save that keeps the input, and the editor's edge cases; exact money read
// from Bills_a, Bills_b, Vouchers and both ledgers.
#include "NormalInvoiceOnServer.h"

#include "client/billing/Select_Technical.h"
#include "client/core/Ask_For.h"
#include "client/core/ClientSettings.h"
#include "client/services/MoneyServiceClient.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"

#include "common/ClientDates.h"
#include "toolkit/core/VelDates.h"

#include <QLabel>
#include <QTest>

namespace {

using namespace invoicetest;

// Adds one helper to the server fixture. The tests change an invoice through its window with
// helpers such as addLine, pick, goTo and saveLine, then read the tables with SQL. A check on a
// stored value therefore does not depend on what the window's own datasets claim.
class NormalInvoice : public NormalInvoiceOnServer
{
protected:
    // The editor windows open in the application.
    static QList<TEditNormalInvoiceForm *> findChildrenOfApp()
    {
        QList<TEditNormalInvoiceForm *> open;
        // topLevelWidgets also returns hidden windows and windows of other types. The cast drops
        // the other types, and isVisible drops editors that were closed but not yet destroyed, so
        // the size of the list counts what the user could see.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = dynamic_cast<TEditNormalInvoiceForm *>(w); f && f->isVisible())
                open << f;
        return open;
    }
};

// Service A costs 100 and B costs 35, with VAT at 15 %. The class discount of 10 falls on A alone.
// The total is gross plus VAT, rounded up to a whole amount, and the net is that total less the
// discount, so the discount does not reduce the total directly.
TEST_F(NormalInvoice, CheckTwoThroughTheWindow)
{
    struct Case
    {
        const char *name;
        bool afterDeduction, avoidCitizens;
        int patient;
        // Expected amounts are kept as text and turned into Currency by money(), so a figure such
        // as 20.25 is compared as exact money and not through a floating-point value.
        const char *discount, *vat, *total, *net;
    };
    // Before deduction the VAT is 15 + 5.25 = 20.25, and 135 + 20.25 = 155.25 rounds up to 156,
    // net 146. After deduction A is taxed on 90, so 13.50 + 5.25 = 18.75, and 153.75 becomes 154,
    // net 144. The citizen pays no VAT: 135, net 125.
    const Case cases[] = {
        {"before deduction", false, false, ClassPatient, "10", "20.25", "156", "146"},
        {"after deduction", true, false, ClassPatient, "10", "18.75", "154", "144"},
        {"a citizen free of tax", false, true, CitizenPatient, "10", "0", "135", "125"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases use the same patient, and the ledger checks below read the patient's whole
        // ledger. Without this reset the second case would find 146 + 144 = 290 instead of 144.
        // The invoices of earlier cases stay, which is why the line count filters by invoice
        // number.
        run(QStringLiteral("Delete From Cust_ledger; Update Customers Set Debits = 0, Credits = 0"));
        useSettings(c.afterDeduction, c.avoidCitizens);
        TEditNormalInvoiceForm *form = openNew(c.patient);
        ASSERT_TRUE(form);
        // A failed ASSERT inside a helper leaves only that helper. The wrapper makes the test
        // itself stop too, so it does not go on with a half-built invoice and report misleading
        // amounts.
        ASSERT_NO_FATAL_FAILURE(addLine(*form, A));
        ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
        const int bill = billIdOf(*form);
        ASSERT_GT(bill, 0);
        EXPECT_EQ(headerMoney(bill, "Pat_disc"), money(c.discount));
        EXPECT_EQ(headerMoney(bill, "VAT_B"), money(c.vat));
        EXPECT_EQ(headerMoney(bill, "Total_Cost"), money(c.total));
        EXPECT_EQ(headerMoney(bill, "Amount"), Currency());
        // The same net must come out of the window's state, the text of its boxes and the stored
        // header. With nothing paid yet, what is due equals the net.
        EXPECT_EQ(form->State().NetCost(), money(c.net));
        EXPECT_EQ(form->State().Due(), money(c.net));
        EXPECT_EQ(form->xDue->text(), money(c.net).toString(2));
        EXPECT_EQ(form->xTotal_Cost->text(), money(c.total).toString(2));
        EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_type = 1 And Bill_id = %1").arg(bill)), 2);
        // Each line as the window showed it.
        const auto a = row(QStringLiteral("Select Qty, Unit_price, Pat_disc, VAT_Ratio, Proc_Type, Followup_date From "
                                          "Bills_b Where Bill_type = 1 And Bill_id = %1 And Proc_id = %2")
                               .arg(bill)
                               .arg(A));
        EXPECT_EQ(a.value(0).toInt(), 1);
        EXPECT_EQ(moneyOf(a.value(1)), Currency(100));
        EXPECT_EQ(moneyOf(a.value(2)), Currency(10));
        // The tax exemption shows in the line's stored ratio, which is 0 for the citizen and 15
        // otherwise, and not only in the header's VAT sum.
        EXPECT_EQ(moneyOf(a.value(3)), c.avoidCitizens ? Currency() : Currency(15));
        EXPECT_EQ(a.value(4).toInt(), 1);
        EXPECT_EQ(a.value(5).toInt(), FollowupDateOf(TodayIntDate(), 7)) << "the doctor's seven return days";
        EXPECT_EQ(patientLedger(c.patient).first, money(c.net));
        EXPECT_EQ(patientBalance(c.patient), money(c.net));
    }
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

// Checks that each line save or delete moves the patient's ledger to the invoice's new net and
// does not pile up amounts. Whatever the order of removal and return, the end must match an
// invoice that was never touched: total 156, net 146.
TEST_F(NormalInvoice, DeletingAndAddingLinesAgainLeavesTheLedgerAtTheNet)
{
    // Which lines go, in order, before they come back in the order given.
    struct Case
    {
        const char *name;
        QList<int> removed, added;
    };
    const Case cases[] = {
        {"B out, B in", {B}, {B}},
        {"A out, A in", {A}, {A}},
        {"both out, back in reverse", {A, B}, {B, A}},
        {"both out, back in order", {B, A}, {A, B}},
    };
    int patient = ClassPatient;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs empty invoice tables as well as an empty ledger, because the last check
        // of the loop counts the undeleted invoices in the whole table and expects exactly one.
        run(QStringLiteral("Delete From Bills_b; Delete From Bills_a; Delete From Cust_ledger; "
                           "Update Customers Set Debits = 0, Credits = 0"));
        TEditNormalInvoiceForm *form = openNew(patient);
        ASSERT_TRUE(form);
        ASSERT_NO_FATAL_FAILURE(addLine(*form, A));
        ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
        const int bill = billIdOf(*form);
        for (int procId : c.removed) {
            ASSERT_NO_FATAL_FAILURE(goTo(*form, procId));
            form->btnDelete->click();
            ASSERT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        }
        EXPECT_EQ(form->Lines().RecordCount(), 2 - c.removed.size());
        // With B gone, A leaves 100 + 15 - 10 = 105. With A gone, B leaves 35 + 5.25 = 40.25,
        // rounded up to 41, and no discount. With both gone the ledger must come back to zero
        // although the invoice header still exists.
        const Currency afterDelete = c.removed.size() == 2        ? Currency()
                                     : c.removed == QList<int>{B} ? Currency(105)
                                                                  : Currency(41);
        EXPECT_EQ(patientLedger(patient).first, afterDelete) << "the net of what is left";
        for (int procId : c.added)
            ASSERT_NO_FATAL_FAILURE(addLine(*form, procId));
        // The header is read by the number taken before the deletions, so this also shows that the
        // lines came back to the same invoice, even when it had been emptied in between.
        EXPECT_EQ(headerMoney(bill, "Total_Cost"), Currency(156));
        EXPECT_EQ(patientLedger(patient).first, Currency(146));
        EXPECT_EQ(patientBalance(patient), Currency(146));
        ASSERT_TRUE(closeWindow(form));
        EXPECT_EQ(count(QStringLiteral("Bills_a"), QStringLiteral("Deleted = 0")), 1) << "an invoice with lines stays";
    }
}

// Follows one payment through every place it must reach: the voucher, the patient's ledger, the
// cash ledger, the header's amount and receipt number, and the printed receipt. They have to agree
// on 146, the net of A and B for the class patient.
TEST_F(NormalInvoice, TheFirstPaymentWritesOneCollectingVoucherAndPrintsItsReceiptOnce)
{
    TEditNormalInvoiceForm *form = openNew(ClassPatient);
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(addLine(*form, A));
    ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
    const int bill = billIdOf(*form);

    // Above the net: refused, nothing written, the amount stays for a retry.
    form->Header().Edit();
    form->Header().FieldByName(QStringLiteral("Amount")).SetAsCurrency(Currency(147));
    form->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("The amount paid is greater than required amount."));
    // The refused save leaves the header in Edit with 147 still in it. That is why the next
    // attempt can set the amount directly, without calling Edit() again.
    EXPECT_EQ(form->Header().State(), DataSetState::Edit);
    EXPECT_EQ(form->Header().FieldByName(QStringLiteral("Amount")).AsCurrency(), Currency(147));
    EXPECT_EQ(count(QStringLiteral("Vouchers")), 0);
    EXPECT_EQ(patientLedger(ClassPatient).second, Currency());
    EXPECT_EQ(headerMoney(bill, "Amount"), Currency());

    // The net: one collecting voucher, both ledgers, the amount and the receipt.
    form->Header().FieldByName(QStringLiteral("Amount")).SetAsCurrency(Currency(146));
    // The refusal message is still in the recorder, so success is judged by the count not growing
    // rather than by its being zero.
    const int shown = messages.count();
    form->btnSave->click();
    ASSERT_EQ(messages.count(), shown) << messages.lastText().toStdString();
    ASSERT_EQ(count(QStringLiteral("Vouchers")), 1);
    const auto v = row(QStringLiteral("Select Trans_type, Trans_id, Credits, Debits, Pay_method, Cust_id, Bill_type, "
                                      "Bill_id, Doctor_id, Clinic_id From Vouchers"));
    EXPECT_EQ(v.value(0).toInt(), 0);
    EXPECT_EQ(moneyOf(v.value(2)), Currency(146));
    EXPECT_EQ(moneyOf(v.value(3)), Currency());
    EXPECT_EQ(v.value(4).toInt(), 0) << "cash";
    EXPECT_EQ(moneyOf(v.value(5)), Currency(ClassPatient));
    EXPECT_EQ(v.value(7).toInt(), bill);
    EXPECT_EQ(v.value(8).toInt(), Doctor);
    EXPECT_EQ(v.value(9).toInt(), Clinic);
    // The first figure of the patient's pair is what was charged, the second what was paid. For
    // the cash box the first is money taken in and the second money paid out, so a payment in full
    // reads 146/146 for the patient and 146/0 for the box.
    EXPECT_EQ(patientLedger(ClassPatient), std::make_pair(Currency(146), Currency(146)));
    EXPECT_EQ(cashLedger(), std::make_pair(Currency(146), Currency()));
    EXPECT_EQ(headerMoney(bill, "Amount"), Currency(146));
    EXPECT_EQ(value(QStringLiteral("Select Receipt_id From Bills_a Where Bill_id = %1").arg(bill)).toInt(),
              v.value(1).toInt());
    EXPECT_EQ(patientBalance(ClassPatient), Currency());
    // The receipt printed must carry the number of the voucher just stored. Comparing the entire
    // list of calls also proves that it was printed once and that no other command ran.
    EXPECT_EQ(calls, QStringList{QStringLiteral("PrintRep503Voucher 1|%1|0|0").arg(v.value(1).toInt())});
    EXPECT_TRUE(form->xAmount->isReadOnly()) << "the amount box closes once the invoice has a voucher";
    EXPECT_EQ(form->State().Due(), Currency());

    // Collect All has nothing left to take; Collect and Outlay open the voucher screens by the balance.
    form->btnCollectAll->click();
    // The count is still one, so Collect All on a settled invoice writes no voucher, not even one
    // for zero.
    EXPECT_EQ(count(QStringLiteral("Vouchers")), 1);
    calls.clear();
    form->btnCollect->click();
    form->btnOutlay->click();
    EXPECT_TRUE(calls.isEmpty()) << "paid in full: nothing to collect or return";
}

// Covers the buttons that hand over to other screens. The fixture records each command's name and
// arguments in calls instead of opening the screen, so the tests can check the exact text passed
// on.
TEST_F(NormalInvoice, CollectAllTakesWhatIsDueAndTheVoucherScreensAreOpenedByName)
{
    TEditNormalInvoiceForm *form = openNew(PlainPatient);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->btnCollect->isEnabled()) << "a new invoice has nothing to collect";
    ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
    const int bill = billIdOf(*form);
    EXPECT_TRUE(form->btnCollect->isEnabled());
    form->btnCollect->click();
    form->btnOutlay->click();
    form->btnVisitCard->click();
    form->btnPrint->click();
    // Four buttons were clicked but three calls are expected. The patient owes 41 and is owed
    // nothing, so Outlay runs no command, while Collect passes on the invoice number.
    EXPECT_EQ(calls, QStringList({QStringLiteral("ShowVoucherCollect 1|%1|0|").arg(bill),
                                  QStringLiteral("PrintRep418b %1|%2|%3").arg(Doctor).arg(Clinic).arg(PlainPatient),
                                  QStringLiteral("PrintRep503Normal 0|%1|0").arg(bill)}));
    calls.clear();
    form->btnCollectAll->click();
    EXPECT_EQ(headerMoney(bill, "Amount"), Currency(41)) << "35 with 15% VAT, rounded up";
    EXPECT_EQ(count(QStringLiteral("Vouchers"), QStringLiteral("Trans_type = 0")), 1);
    ASSERT_EQ(calls.size(), 1);
    // The voucher number is not known beforehand, so only the start of the receipt command is
    // compared.
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("PrintRep503Voucher 1|")));

    // Without the voucher screens the buttons stay disabled.
    CommandRegistryScope none;
    // Refresh makes the window work out its buttons again under the empty command registry.
    // Refresh itself needs no registered command, so it is the one that must stay enabled.
    form->btnRefresh->click();
    EXPECT_FALSE(form->btnCollect->isEnabled());
    EXPECT_FALSE(form->btnOutlay->isEnabled());
    EXPECT_FALSE(form->btnVisitCard->isEnabled());
    EXPECT_FALSE(form->btnPrint->isEnabled());
    EXPECT_TRUE(form->btnRefresh->isEnabled());
}

// Uses named fault points in the write transaction to break a save after some of its rows were
// written. Two things must hold each time: the database is as it was before the save, and the
// window keeps what the user typed, still in its editing state.
TEST_F(NormalInvoice, AFailedSaveWritesNothingAndKeepsTheInputForARetry)
{
    TEditNormalInvoiceForm *form = openNew(ClassPatient);
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(addLine(*form, A));
    ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
    const int bill = billIdOf(*form);
    const auto ledgerBefore = patientLedger(ClassPatient);

    // The first payment fails after its voucher was written.
    WriteTransaction::SetFaultHook([](const QString &point) { return point == QStringLiteral("SaveInvoice.paid"); });
    form->Header().Edit();
    form->Header().FieldByName(QStringLiteral("Amount")).SetAsCurrency(Currency(146));
    form->btnSave->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("SaveInvoice.paid")));
    // The fault comes after the voucher was written, so finding no voucher, an unchanged patient
    // ledger and an empty cash ledger shows that the whole transaction was rolled back, not just
    // its last step.
    EXPECT_EQ(count(QStringLiteral("Vouchers")), 0);
    EXPECT_EQ(patientLedger(ClassPatient), ledgerBefore);
    EXPECT_EQ(cashLedger(), std::make_pair(Currency(), Currency()));
    EXPECT_EQ(headerMoney(bill, "Amount"), Currency());
    EXPECT_TRUE(calls.isEmpty()) << "no receipt for a payment that was not saved";
    EXPECT_EQ(form->Header().FieldByName(QStringLiteral("Amount")).AsCurrency(), Currency(146));

    // A line save that fails keeps the line as typed.
    WriteTransaction::SetFaultHook(nullptr);
    // The header still holds the 146 that failed to save. Cancel drops it, so that the line save
    // tested next is not mixed with a payment.
    form->btnCancel->click();
    ASSERT_NO_FATAL_FAILURE(goTo(*form, B));
    WriteTransaction::SetFaultHook([](const QString &point) { return point == QStringLiteral("SaveInvoice.posted"); });
    form->Lines().Edit();
    form->Lines().FieldByName(QStringLiteral("Qty")).SetAsInteger(3);
    form->btnSave->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: ")));
    EXPECT_EQ(form->Lines().State(), DataSetState::Edit);
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Qty")).AsInteger(), 3);
    // The window shows 3 while the table still holds 1. Both must be checked, because the input
    // has to survive exactly when the stored line does not change.
    EXPECT_EQ(
        value(QStringLiteral("Select Qty From Bills_b Where Bill_id = %1 And Proc_id = %2").arg(bill).arg(B)).toInt(),
        1);
    EXPECT_EQ(headerMoney(bill, "Total_Cost"), Currency(156));

    // The retry goes through.
    WriteTransaction::SetFaultHook(nullptr);
    // The retry types nothing again: it saves the line as the failed attempt left it. The exact
    // sum is 205 + 30.75 = 235.75, which becomes 236, and less the discount of 10 the patient owes
    // 226.
    ASSERT_NO_FATAL_FAILURE(saveLine(*form));
    EXPECT_EQ(headerMoney(bill, "Total_Cost"), Currency(236)) << "100 + 3 x 35 + 15 + 3 x 5.25, rounded up";
    EXPECT_EQ(patientLedger(ClassPatient).first, Currency(226));
}

// Closing an invoice without lines settles it. One that was never paid and is the last of its type
// is removed. One that was paid, or has a later invoice after it, is kept and marked deleted.
// Money already taken goes back through an outlay voucher, and if that cannot be done the window
// does not close.
TEST_F(NormalInvoice, TheCloseRule)
{
    enum Setup { PaidThenEmptied, NeverPaidLast, LaterInvoiceExists, FailureInjected, CashBoxShort };
    struct Case
    {
        const char *name;
        Setup setup;
        bool closes;
        // Counted by the class patient only, so the later invoice that one case inserts for
        // patient 1003 does not add to it.
        int rowsLeft; // invoices of the patient left in Bills_a
        bool voided;
        int outlays;
        const char *amount;
    };
    // In the two cases that may not close, the invoice must keep its row, its amount of 146 and
    // its undeleted mark. An expected outlay count of 0 there means that no part of the repayment
    // remains.
    const Case cases[] = {
        {"paid, then every line deleted", PaidThenEmptied, true, 1, true, 1, "0"},
        {"never paid, the last of its type", NeverPaidLast, true, 0, false, 0, "0"},
        {"a later invoice of its type exists", LaterInvoiceExists, true, 1, true, 0, "0"},
        {"a failure in the close", FailureInjected, false, 1, false, 0, "146"},
        {"the cash box cannot pay it back", CashBoxShort, false, 1, false, 0, "146"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("Delete From Bills_b; Delete From Bills_a; Delete From Vouchers; Delete From Cust_ledger; "
                           "Delete From Cash_ledger; Update Customers Set Debits = 0, Credits = 0"));
        calls.clear();
        messages.clear();
        TEditNormalInvoiceForm *form = openNew(ClassPatient);
        ASSERT_TRUE(form);
        ASSERT_NO_FATAL_FAILURE(addLine(*form, A));
        ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
        const int bill = billIdOf(*form);
        // Only the paid cases collect the 146 first. The other two must reach the close without
        // any voucher, since a payment would bring the repayment into play.
        if (c.setup != NeverPaidLast && c.setup != LaterInvoiceExists) {
            form->Header().Edit();
            form->Header().FieldByName(QStringLiteral("Amount")).SetAsCurrency(Currency(146));
            form->btnSave->click();
            ASSERT_EQ(headerMoney(bill, "Amount"), Currency(146));
        }
        // The row takes the next number, bill + 1, so the invoice under test is no longer the last
        // of its type. It is inserted straight into the table because only its number and type
        // matter here.
        if (c.setup == LaterInvoiceExists)
            run(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Doctor_id, Clinic_id, Cust_id) "
                               "Values (1, %1, %2, 4, 1, 1003)")
                    .arg(bill + 1)
                    .arg(TodayIntDate()));
        if (c.setup == CashBoxShort) {
            // The cash taken goes out of the box by a draw.
            finance::VoucherSaveRequest draw;
            // The payment put 146 into the box and this draw takes 146 out, leaving nothing.
            // Repaying the patient would bring the box to -146, which the close must refuse.
            draw.voucher.transType = finance::Draw;
            draw.voucher.transDate = TodayIntDate();
            draw.voucher.debits = Currency(146);
            ASSERT_TRUE(SaveVoucher(draw).ok());
        }
        // The lines are deleted one by one through the window, as a user would do it. In the paid
        // cases this leaves an invoice with no lines and 146 collected, which is the state the
        // close has to settle.
        for (int procId : {A, B}) {
            ASSERT_NO_FATAL_FAILURE(goTo(*form, procId));
            form->btnDelete->click();
        }
        ASSERT_EQ(form->Lines().RecordCount(), 0);
        // The fault is set only now, after the line deletions, so that nothing but the close
        // itself can hit it.
        if (c.setup == FailureInjected)
            WriteTransaction::SetFaultHook(
                [](const QString &point) { return point == QStringLiteral("CloseInvoice.closed"); });
        // Clears what came before, so that the message read after a refused close is the one the
        // close gave.
        messages.clear();
        const bool closed = closeWindow(form);
        // The hook stays in force until it is replaced. It is taken off before the checks so that
        // the next case starts with working saves.
        WriteTransaction::SetFaultHook(nullptr);
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(count(QStringLiteral("Bills_a"), QStringLiteral("Cust_id = %1").arg(ClassPatient)), c.rowsLeft);
        // When the row is expected to be gone there is nothing to read, so its deleted mark and
        // amount are checked only for invoices that stay.
        if (c.rowsLeft > 0) {
            EXPECT_EQ(value(QStringLiteral("Select Deleted From Bills_a Where Bill_id = %1").arg(bill)).toBool(),
                      c.voided);
            EXPECT_EQ(headerMoney(bill, "Amount"), money(c.amount));
        }
        EXPECT_EQ(count(QStringLiteral("Vouchers"), QStringLiteral("Trans_type = 1")), c.outlays);
        if (c.outlays > 0) {
            const auto outlay = row(QStringLiteral("Select Trans_id, Debits From Vouchers Where Trans_type = 1"));
            EXPECT_EQ(moneyOf(outlay.value(1)), Currency(146));
            // In this case calls already holds the receipt of the first payment, so the outlay's
            // print is looked for as the last call.
            EXPECT_EQ(calls.last(), QStringLiteral("PrintRep405 %1").arg(outlay.value(0).toInt()));
            // The money went back: the patient owes and holds nothing, the box paid it.
            EXPECT_EQ(patientBalance(ClassPatient), Currency());
            EXPECT_EQ(cashLedger(), std::make_pair(Currency(146), Currency(146)));
        }
        if (c.setup == NeverPaidLast || c.setup == LaterInvoiceExists) {
            EXPECT_EQ(patientBalance(ClassPatient), Currency()) << "the net leaves the ledger";
        }
        if (!c.closes) {
            ASSERT_GE(messages.count(), 1);
            if (c.setup == CashBoxShort)
                EXPECT_EQ(
                    messages.lastText(),
                    QStringLiteral("The cash box cannot take this: its cash for the month would fall below zero."));
            else
                EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: ")));
            EXPECT_TRUE(form->isVisible()) << "the window stays open";
            // The second figure is what the patient paid. It is still 146, so a close that failed
            // midway did not leave the repayment in the ledger.
            EXPECT_EQ(patientLedger(ClassPatient).second, Currency(146)) << "nothing of the close stays";
            // A window that refused to close is destroyed directly, since closing it again would
            // run the same rule again. It must be gone before the next case empties the tables
            // under it.
            delete form;
        }
    }
}

// Walks one line through the checks of the grid. It shows who may change the discount, which
// values are refused before anything is written, and how GridKey treats a key, which it takes by
// reference and sets to 0 once it has used it up.
TEST_F(NormalInvoice, TheDiscountCellAndTheLineChecks)
{
    // A class patient's discount is the class's; without a class it is typed.
    TEditNormalInvoiceForm *classed = openNew(ClassPatient);
    ASSERT_TRUE(classed);
    ASSERT_NO_FATAL_FAILURE(pick(*classed, A));
    EXPECT_TRUE(classed->G->Columns(ColDiscount).ReadOnly);
    EXPECT_FALSE(classed->G->Columns(ColPrice).ReadOnly);
    EXPECT_EQ(classed->Lines().FieldByName(QStringLiteral("Pat_disc")).AsCurrency(), Currency(10));
    {
        // Space in the discount columns asks nothing of a class patient.
        ModalAnswer<TFormAskFor> prompt([](TFormAskFor &f) { f.reject(); });
        int key = Qt::Key_Space;
        RunGuarded([&] { classed->GridKey(ColDiscount, key); });
        // Lets any prompt that was only queued by the key open now, so that a count of zero really
        // means that none was asked for.
        QApplication::processEvents();
        EXPECT_EQ(prompt.count(), 0);
    }

    TEditNormalInvoiceForm *form = openNew(PlainPatient);
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(pick(*form, A));
    EXPECT_FALSE(form->G->Columns(ColDiscount).ReadOnly);
    EXPECT_TRUE(form->G->Columns(ColGross).ReadOnly);
    EXPECT_TRUE(form->G->Columns(ColNet).ReadOnly);

    // A discount above the gross is refused and nothing is written.
    form->Lines().FieldByName(QStringLiteral("Pat_disc")).SetAsCurrency(money("100.01"));
    // The line's gross is 1 x 100, so 100.01 is the smallest amount above the limit. The refusal
    // comes before the first write, which is why a new invoice does not even get its header.
    form->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Invalid discount value."));
    EXPECT_EQ(form->Lines().State(), DataSetState::Insert);
    EXPECT_EQ(count(QStringLiteral("Bills_a")), 0) << "not even the header of the new invoice";

    // A quantity of 0 is saved as 1; one above 255 is refused before saving.
    form->Lines().FieldByName(QStringLiteral("Pat_disc")).SetAsCurrency(Currency());
    // The line is still in Insert after the refusal, so it can be corrected in place. The discount
    // was put back to zero first, which leaves the quantity as the only thing wrong; 256 is one
    // above the limit.
    form->Lines().FieldByName(QStringLiteral("Qty")).SetAsInteger(256);
    form->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("The quantity of a line is at most 255."));
    EXPECT_EQ(count(QStringLiteral("Bills_b")), 0);
    form->Lines().FieldByName(QStringLiteral("Qty")).SetAsInteger(0);
    // The typed 0 is stored as 1, so the total is that of a single service: 100 + 15 = 115.
    ASSERT_NO_FATAL_FAILURE(saveLine(*form));
    const int bill = billIdOf(*form);
    EXPECT_EQ(value(QStringLiteral("Select Qty From Bills_b Where Bill_id = %1").arg(bill)).toInt(), 1);
    EXPECT_EQ(headerMoney(bill, "Total_Cost"), Currency(115));

    // The discount prompts of the grid's Space key.
    ASSERT_NO_FATAL_FAILURE(goTo(*form, A));
    {
        ModalAnswer<TFormAskFor> prompt([](TFormAskFor &f) {
            f.F1->setText(QStringLiteral("15"));
            f.accept();
        });
        int key = Qt::Key_Space;
        RunGuarded([&] { form->GridKey(ColDiscount, key); });
        EXPECT_EQ(prompt.count(), 1);
        // A key of 0 tells the grid that the prompt has used the Space, so it is not handled a
        // second time as input to the cell.
        EXPECT_EQ(key, 0);
    }
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Pat_disc")).AsCurrency(), Currency(15));
    ASSERT_NO_FATAL_FAILURE(saveLine(*form));
    EXPECT_EQ(headerMoney(bill, "Pat_disc"), Currency(15));

    // A digit typed in the Disc. % cell (a calculated one) opens its prompt
    // with that digit, and the next digits carry on there.
    ASSERT_NO_FATAL_FAILURE(goTo(*form, A));
    {
        QString shown;
        ModalAnswer<TFormAskFor> prompt([&shown](TFormAskFor &f) {
            // The 2 pressed in the grid must already stand in the prompt, so adding a 0 makes 20.
            // The text is copied out before accept and compared after the prompt has closed.
            QTest::keyClicks(f.F1, QStringLiteral("0"));
            shown = f.F1->text();
            f.accept();
        });
        form->G->SetSelectedIndex(ColDiscountPercent);
        QTest::keyClick(form->G, Qt::Key_2);
        EXPECT_EQ(prompt.count(), 1);
        EXPECT_EQ(shown, QStringLiteral("20"));
    }
    // The prompt took 20 as a percentage, and 20 % of the gross of 100 is stored as an amount of
    // 20. The line keeps the amount, while the percentage column is calculated from it.
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Pat_disc")).AsCurrency(), Currency(20));
    ASSERT_NO_FATAL_FAILURE(saveLine(*form));
    EXPECT_EQ(headerMoney(bill, "Pat_disc"), Currency(20));

    // Column 0 takes digits only; another column of a line without a service sends the user there.
    int letter = Qt::Key_A;
    form->GridKey(ColProcId, letter);
    // The letter was swallowed, so it became 0. The digit below keeps its value, which lets the
    // grid go on and put it into the cell.
    EXPECT_EQ(letter, 0);
    int digit = Qt::Key_7;
    form->GridKey(ColProcId, digit);
    EXPECT_EQ(digit, Qt::Key_7);

    // The technician picker of column 9.
    ASSERT_NO_FATAL_FAILURE(goTo(*form, A));
    {
        ModalAnswer<TFormSelectTechnical> tech([](TFormSelectTechnical &p) {
            p.db().Locate(QStringLiteral("Tech_id"), 6);
            p.accept();
        });
        int key = Qt::Key_Space;
        RunGuarded([&] { form->GridKey(ColTech, key); });
        EXPECT_EQ(tech.count(), 1);
    }
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("techNameE")).AsString(), QStringLiteral("Tech One"));
    ASSERT_NO_FATAL_FAILURE(saveLine(*form));
    EXPECT_EQ(value(QStringLiteral("Select Tech_id From Bills_b Where Bill_id = %1").arg(bill)).toInt(), 6);
}

// A discount can stand on the header or on the lines, not on both. The test sets one on the
// header, then gives a line its own, and follows how the second replaces the first and how only
// the line's discount changes the VAT.
TEST_F(NormalInvoice, TheHeaderDiscountAndTheVatAfterDeduction)
{
    useSettings(true, false);
    TEditNormalInvoiceForm *form = openNew(PlainPatient);
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(addLine(*form, A));
    ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
    const int bill = billIdOf(*form);
    EXPECT_EQ(headerMoney(bill, "Total_Cost"), Currency(156));
    EXPECT_FALSE(form->xPat_disc->isReadOnly()) << "no line carries a discount";

    // A discount typed on the header, as a percentage of the total.
    form->xDiscPercent->setText(QStringLiteral("10"));
    // Setting text from code clears the modified mark of a Qt line edit. It is set by hand so that
    // leaving the box treats the 10 as typed by the user.
    form->xDiscPercent->setModified(true);
    RunGuarded([&] { form->DiscountPercentLeft(); });
    // The percentage is taken of the total with VAT: 10 % of 156 is 15.60, which leaves a net of
    // 140.40. The VAT stays as the lines had it.
    EXPECT_EQ(form->Header().FieldByName(QStringLiteral("Pat_disc")).AsCurrency(), money("15.6"));
    // The net follows at once, before the save; the footer says what the
    // VAT is taken on: the lines' prices after their own discounts.
    EXPECT_EQ(form->xNetCost->text(), QStringLiteral("140.40"));
    EXPECT_EQ(form->lbVatNote->text(), QStringLiteral("VAT is on each service's price after its own discount; a "
                                                      "discount on the whole invoice does not lower the VAT."));
    EXPECT_FALSE(form->lbVatNote->isHidden());
    form->btnSave->click();
    EXPECT_EQ(headerMoney(bill, "Pat_disc"), money("15.6"));
    EXPECT_EQ(patientLedger(PlainPatient).first, money("140.4"));

    // The next line change replaces it by the lines' discounts, which the
    // save asks about first, and after deduction a line's discount lowers its VAT.
    ASSERT_NO_FATAL_FAILURE(goTo(*form, A));
    form->Lines().Edit();
    form->Lines().FieldByName(QStringLiteral("Pat_disc")).SetAsCurrency(Currency(20));
    // With VAT after deduction the line is taxed on 100 - 20 = 80, so 15 % gives 12 instead of 15.
    // The line shows this as soon as the discount changes, before any save.
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("VAT_B")).AsCurrency(), Currency(12));
    messages.clear();
    // Answers the question whether the header's 15.60 may be replaced by the lines' 20. The answer
    // must be queued before the click, because the question comes up inside the save.
    messages.queueAnswer(MessageButton::Yes);
    {
        // After a line is saved the window opens the service picker for the next one. It is turned
        // down here, and the wait is needed because the picker may open only after the click has
        // returned.
        ModalAnswer<TFormSelectService> next([](TFormSelectService &p) { p.reject(); });
        form->btnSave->click();
        ASSERT_TRUE(waitFor([&] { return next.count() == 1; })) << messages.lastText().toStdString();
    }
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("the discount will be 20.00 instead of 15.60")))
        << messages.lastText().toStdString();
    EXPECT_EQ(headerMoney(bill, "Pat_disc"), Currency(20));
    EXPECT_EQ(headerMoney(bill, "VAT_B"), money("17.25"));
    EXPECT_EQ(headerMoney(bill, "Total_Cost"), Currency(153)) << "135 + 17.25, rounded up";
    EXPECT_EQ(moneyOf(value(QStringLiteral("Select VAT_B From Bills_b Where Proc_id = %1").arg(A))), Currency(12));
    EXPECT_TRUE(form->xPat_disc->isReadOnly()) << "a line carries a discount now";
    // The total of 153 less the discount of 20 leaves 133. The ledger was 140.40 before, so the
    // old charge has been replaced and not added to.
    EXPECT_EQ(patientLedger(PlainPatient).first, Currency(133));
}

// Service A has a normal price of 100 and an offer price of 80. Picking it three times on one
// invoice with the offer box on, off and on again shows that each pick goes by the box as it
// stands then, not by an earlier choice or an earlier line.
TEST_F(NormalInvoice, TheOfferPricePickedTwiceWithTheBoxChanged)
{
    TEditNormalInvoiceForm *form = openNew(PlainPatient);
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(pick(*form, A, true));
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Unit_price")).AsCurrency(), Currency(80));
    ASSERT_NO_FATAL_FAILURE(saveLine(*form));
    ASSERT_NO_FATAL_FAILURE(pick(*form, A, false));
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Unit_price")).AsCurrency(), Currency(100));
    ASSERT_NO_FATAL_FAILURE(saveLine(*form));
    ASSERT_NO_FATAL_FAILURE(pick(*form, A, true));
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Unit_price")).AsCurrency(), Currency(80));
}

// With the setting that opens the number box, an invoice can be given its number by hand. A bad
// text is refused when it is entered, a number in use only when it is saved, and a free number
// moves the header and its lines together.
TEST_F(NormalInvoice, TheInvoiceNumberTypedAndTheConsultationSetting)
{
    SetupData.ConsultVoucherID_allowed = true;
    run(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Doctor_id, Clinic_id, Cust_id) Values "
                       "(1, 30, %1, 4, 1, 1003)")
            .arg(TodayIntDate()));
    TEditNormalInvoiceForm *form = openNew(PlainPatient);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->xBill_id->isReadOnly());
    ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
    const int bill = billIdOf(*form);
    // The table already holds invoice 30, so the new one takes the number after it.
    EXPECT_EQ(bill, 31);

    // "12.5" is no invoice number; a number in use is refused; a free one renumbers.
    form->Header().Edit();
    RunGuarded([&] { form->Header().FieldByName(QStringLiteral("Bill_id")).SetText(QStringLiteral("12.5")); });
    EXPECT_EQ(messages.lastText(), QStringLiteral("The invoice number must be a whole number above 0."));
    form->Header().FieldByName(QStringLiteral("Bill_id")).SetText(QStringLiteral("30"));
    form->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("This Bill Id already exist."));
    // The refused number 30 must leave the lines under 31. The header also stays in Edit, so the
    // next number can be typed without starting over.
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_id = 31")), 1);
    form->Header().FieldByName(QStringLiteral("Bill_id")).SetText(QStringLiteral("12"));
    const int shown = messages.count();
    form->btnSave->click();
    ASSERT_EQ(messages.count(), shown) << messages.lastText().toStdString();
    EXPECT_EQ(billIdOf(*form), 12);
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_id = 12")), 1);
    // The invoice was moved and not copied: its line is found under 12, and no header is left
    // under 31.
    EXPECT_EQ(count(QStringLiteral("Bills_a"), QStringLiteral("Bill_id = 31")), 0);
    Q_UNUSED(bill);

    // A number typed on a new invoice is taken with its first line.
    TEditNormalInvoiceForm *typed = openNew(PlainPatient);
    ASSERT_TRUE(typed);
    // A new invoice's header is already in Insert, so the number can be typed without calling
    // Edit(). It is stored only when the first line is saved, which is why the line is added
    // before the checks.
    typed->Header().FieldByName(QStringLiteral("Bill_id")).SetText(QStringLiteral("50"));
    ASSERT_NO_FATAL_FAILURE(addLine(*typed, A));
    EXPECT_EQ(billIdOf(*typed), 50);
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_id = 50")), 1);

    // A centre whose consultation setting is not set stores it and opens nothing.
    SetupData.ConsultID = 0;
    auto *refused = new TEditNormalInvoiceForm(0, Doctor, Currency(PlainPatient));
    forms << refused;
    // The first opening finds the setting at 0, writes 1 both to the loaded settings and to the
    // Settings table, and returns false. A caller has to open a new window after that, as is done
    // below.
    EXPECT_FALSE(refused->Open());
    EXPECT_EQ(SetupData.ConsultID, 1);
    EXPECT_EQ(value(QStringLiteral("Select Setting_value From Settings Where Setting_id = 139")).toString(),
              QStringLiteral("1"));
    auto *again = new TEditNormalInvoiceForm(0, Doctor, Currency(PlainPatient));
    forms << again;
    EXPECT_TRUE(again->Open()) << "the second time it opens";
}

// Three kinds of limits on one screen: the state of the invoice, its size, and the rights of the
// user. Saved invoices are prepared with SQL so that each limit is met as the window opens,
// without first going through the editor's own saves.
TEST_F(NormalInvoice, AVoidedInvoiceAFullInvoiceAndTheRights)
{
    // A voided invoice shows its status and takes no line, without a word.
    run(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Doctor_id, Clinic_id, Cust_id, Deleted) "
                       "Values (1, 5, %1, 4, 1, 1003, 1)")
            .arg(TodayIntDate()));
    TEditNormalInvoiceForm *voided = openSaved(5, PlainPatient);
    ASSERT_TRUE(voided);
    // isVisibleTo asks whether the label would show if the form did, so the check holds even while
    // the form itself is not on the screen.
    EXPECT_TRUE(voided->xDeletedStatus->isVisibleTo(voided));
    EXPECT_EQ(voided->xDeletedStatus->text(), QStringLiteral("This record has been deleted."));
    {
        // A picker that would choose service A stands ready. Its count of zero shows that AddLine
        // gave up before asking for a service, not that the user chose none.
        ModalAnswer<TFormSelectService> picker(choose(A));
        RunGuarded([&] { voided->AddLine(); });
        EXPECT_EQ(picker.count(), 0);
    }
    EXPECT_EQ(voided->Lines().RecordCount(), 0);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_FALSE(voided->G->isEnabled());
    EXPECT_TRUE(voided->xAmount->isReadOnly());
    // This invoice has no lines and was never paid, the state in which closing would remove a live
    // one. The deleted mark is what keeps the row in place.
    EXPECT_TRUE(closeWindow(voided));
    EXPECT_EQ(count(QStringLiteral("Bills_a"), QStringLiteral("Bill_id = 5")), 1) << "a voided invoice stays";

    // An invoice of 255 lines takes no 256th.
    run(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Doctor_id, Clinic_id, Cust_id) "
                       "Values (1, 6, %1, 4, 1, 1003)")
            .arg(TodayIntDate()));
    // The lines go straight into the table with rows 1 to 255 and a price of 0. They only fill the
    // invoice up to its limit, so the next line asked for would be the 256th.
    for (int r = 1; r <= 255; ++r)
        run(QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price) Values "
                           "(1, 6, %1, 941, 1, 0)")
                .arg(r));
    TEditNormalInvoiceForm *full = openSaved(6, PlainPatient);
    ASSERT_TRUE(full);
    RunGuarded([&] { full->AddLine(); });
    EXPECT_EQ(messages.lastText(), QStringLiteral("An invoice holds at most 255 lines."));
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_id = 6")), 255);

    // The rights of the screen key, as the form checks them.
    const auto rights = [](bool open, bool add, bool edit, bool del) {
        // Builds the complete rights list for the one screen key, with the arguments in the order
        // open, add, edit, delete. Each part below withholds a single right, so a refusal can be
        // traced to that right.
        TzSecUsersFormPreviliges p;
        p.ScreenKey = QStringLiteral("Edit_Normal_Invoice");
        p.CanOperate = open;
        p.CanAdd = add;
        p.CanEdit = edit;
        p.CanDel = del;
        return UserPrivilegeList{p};
    };
    messages.clear();
    UserPrivileges = rights(false, true, true, true);
    // Editors opened earlier in the test may still be showing, so the number of windows is
    // compared before and after the call and is not expected to be zero.
    const int windows = findChildrenOfApp().size();
    ShowEditNormalInvoice(0, Doctor, Currency(PlainPatient));
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(findChildrenOfApp().size(), windows) << "nothing opens";

    // Without Add: no line.
    UserPrivileges = rights(true, false, true, true);
    TEditNormalInvoiceForm *noAdd = openSaved(6, PlainPatient);
    ASSERT_TRUE(noAdd);
    // The refusal for the missing right to open has the same wording, so the old message is
    // cleared; otherwise it could pass for this one.
    messages.clear();
    RunGuarded([&] { noAdd->AddLine(); });
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));

    // Without Delete: no line goes.
    UserPrivileges = rights(true, true, true, false);
    TEditNormalInvoiceForm *noDelete = openSaved(6, PlainPatient);
    ASSERT_TRUE(noDelete);
    noDelete->btnDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_id = 6")), 255);

    // Without Edit a saved invoice is shown only.
    UserPrivileges = rights(true, true, false, true);
    TEditNormalInvoiceForm *noEdit = openSaved(6, PlainPatient);
    ASSERT_TRUE(noEdit);
    EXPECT_FALSE(noEdit->G->isEnabled());
    EXPECT_FALSE(noEdit->xDoctor->isEnabled());
    EXPECT_FALSE(noEdit->btnDelete->isEnabled());
    messages.clear();
    // The controls are disabled, but the dataset can also be reached from code. It must refuse
    // Edit by itself and stay in Browse.
    RunGuarded([&] { noEdit->Header().Edit(); });
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(noEdit->Header().State(), DataSetState::Browse);
}

// In Hijri mode dates are whole numbers in year, month, day order of the Hijri calendar. The
// follow-up date must be seven real days after today, and must be stored unchanged on both the
// header and the line.
TEST_F(NormalInvoice, TheFollowupDateInHijriMode)
{
    SetupData.UseHijri = true;
    const int today = TodayIntDate();
    ASSERT_TRUE(Vel::IsHijriIntDate(today)) << today;
    TEditNormalInvoiceForm *form = openNew(PlainPatient);
    ASSERT_TRUE(form);
    const int followup = form->Header().FieldByName(QStringLiteral("Followup_date")).AsInteger();
    // Dates held as whole numbers cannot be subtracted to get days: 20240204 - 20240128 is 76,
    // though the dates are seven days apart. Both are therefore turned into the other calendar and
    // then into QDate before the days are counted.
    EXPECT_TRUE(Vel::IsHijriIntDate(followup)) << followup;
    EXPECT_EQ(
        Vel::IntDateToQDate(SwapIntDateCalendar(today)).daysTo(Vel::IntDateToQDate(SwapIntDateCalendar(followup))), 7);
    EXPECT_EQ(form->xFollowup->text(), IntDateToSlashText(followup));
    ASSERT_NO_FATAL_FAILURE(addLine(*form, A));
    const int bill = billIdOf(*form);
    const auto stored =
        row(QStringLiteral("Select Bill_date, Followup_date From Bills_a Where Bill_id = %1").arg(bill));
    EXPECT_EQ(stored.value(0).toInt(), today);
    EXPECT_EQ(stored.value(1).toInt(), followup);
    EXPECT_EQ(value(QStringLiteral("Select Followup_date From Bills_b Where Bill_id = %1").arg(bill)).toInt(),
              followup);
}

// Covers what happens to input that is not saved yet: Cancel drops it, Enter saves it, a button
// that needs stored data asks first, and closing asks whether to keep it.
TEST_F(NormalInvoice, PendingChangesEnterCancelAndClosing)
{
    // Cancel on a new invoice that was never saved closes the window and leaves nothing.
    QPointer<TEditNormalInvoiceForm> fresh = openNew(PlainPatient);
    ASSERT_TRUE(fresh);
    fresh->btnCancel->click();
    EXPECT_TRUE(waitFor([&] {
        // The window goes away by a deferred delete, which needs its event delivered. Sending it
        // here on each round of the wait lets the QPointer turn null.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return fresh.isNull();
    }));
    EXPECT_EQ(count(QStringLiteral("Bills_a")), 0);

    TEditNormalInvoiceForm *form = openNew(PlainPatient);
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
    const int bill = billIdOf(*form);

    // Enter in the amount box saves the header with its first payment.
    form->activateWindow();
    form->xAmount->setFocus();
    // Selecting the text first makes the typed 20 replace the 0.00 that the box shows, instead of
    // being added to it.
    form->xAmount->selectAll();
    QTest::keyClicks(form->xAmount, QStringLiteral("20"));
    QTest::keyClick(form->xAmount, Qt::Key_Return);
    EXPECT_EQ(headerMoney(bill, "Amount"), Currency(20)) << messages.lastText().toStdString();
    EXPECT_EQ(form->Header().State(), DataSetState::Browse);

    // A changed line is saved first when Collect is asked for ("Changes will be saved. Are you sure?").
    ASSERT_NO_FATAL_FAILURE(goTo(*form, B));
    form->Lines().Edit();
    form->Lines().FieldByName(QStringLiteral("Qty")).SetAsInteger(2);
    messages.clear();
    calls.clear();
    // The first click is answered No, so the line must stay in Edit with its new quantity, and the
    // collecting voucher must not be asked for.
    messages.queueAnswer(MessageButton::No);
    form->btnCollect->click();
    EXPECT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Changes will be saved.")));
    EXPECT_TRUE(calls.isEmpty()) << "No stops the action";
    EXPECT_EQ(form->Lines().State(), DataSetState::Edit);
    {
        ModalAnswer<TFormSelectService> next([](TFormSelectService &p) { p.reject(); });
        // No answer is queued for this click, and the save goes through. It brings up the picker
        // for the next line, which is turned down, and only then is the voucher call checked: it
        // must come once, after the line was stored.
        form->btnCollect->click();
        EXPECT_TRUE(waitFor([&] { return next.count() == 1; }));
    }
    EXPECT_EQ(value(QStringLiteral("Select Qty From Bills_b Where Bill_id = %1").arg(bill)).toInt(), 2);
    EXPECT_EQ(calls, QStringList{QStringLiteral("ShowVoucherCollect 1|%1|0|").arg(bill)});

    // Closing with a change answered No drops the change and closes; the invoice stays.
    form->Lines().Edit();
    form->Lines().FieldByName(QStringLiteral("Qty")).SetAsInteger(5);
    messages.queueAnswer(MessageButton::No);
    // The answer No here concerns the change and not the closing: the window closes, and the 5 is
    // lost. Since the invoice still has a line, the rule for empty invoices does not touch it.
    EXPECT_TRUE(closeWindow(form));
    EXPECT_EQ(value(QStringLiteral("Select Qty From Bills_b Where Bill_id = %1").arg(bill)).toInt(), 2);
    // The total is that of two B services, 70 + 10.50 = 80.50 rounded up to 81. With the dropped
    // quantity of 5 it would have been 175 + 26.25, rounded up to 202.
    EXPECT_EQ(headerMoney(bill, "Total_Cost"), Currency(81));
}

} // namespace
