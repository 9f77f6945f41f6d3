// The company invoice editor against the application server on loopback:
// check 5 of the centre entered through the window and read back from the
// database, the first payment capped by the invoice's bear, lines entered
// and never changed, deleted on today's invoice only, a service without
// terms refused, the open procedure by name, a new invoice's date and the
// way to add a line on both editors, and screenshots in both languages.
#include "CompanyInvoiceOnServer.h"

#include "client/billing/BillingCommands.h"
#include "client/billing/Edit_Invoice.h"
#include "client/billing/Edit_InvoiceRules.h"
#include "client/core/ScreenHost.h"
#include "client/finance/FinanceCommands.h"
#include "client/finance/VoucherForm.h"
#include "client/patients/Company_Cust_Select.h"
#include "client/patients/PatientsCommands.h"
#include "common/ClientDates.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/core/VelDates.h"

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace invoicetest;

namespace {

using CompanyInvoice = CompanyInvoiceOnServer;

// The bear figures here are a fifth of the line price (36 of 180, 18 of 90) and the visit's share
// is held at 50. A complement line with Proc_id -1 fills the gap when the services fall short of
// 50, and the last service's bear is cut when they would go past it.
TEST_F(CompanyInvoice, CheckFiveThroughTheWindow)
{
    TEditInvoice *form = openCompany();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->xCompany->text(), QStringLiteral("Tawuniya")) << "the insurer's English name in English";
    EXPECT_EQ(form->xContract->text(), QStringLiteral("Noor contract"));
    EXPECT_EQ(form->xClass->text(), QStringLiteral("Class A"));
    EXPECT_EQ(form->xCardId->text(), QStringLiteral("M-55"));

    // The first service: the contract's price, the bear shown once saved.
    {
        // The answer is set up before AddLine() because the picker is modal: AddLine() does not
        // return until the dialog has been answered. The block ends the answer's life before the
        // next service is entered.
        ModalAnswer<TFormSelectService> picker(choose(Listed200));
        RunGuarded([&] { form->AddLine(); });
        ASSERT_EQ(picker.count(), 1);
    }
    // The price comes from the contract as soon as the service is picked, while the split between
    // patient and company waits for the save.
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Unit_price")).AsCurrency(), Currency(180));
    EXPECT_TRUE(form->Lines().FieldByName(QStringLiteral("Bear")).IsNull()) << "no bear while the line is entered";
    form->btnSave->click();
    ASSERT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // The bill number is read only after the save, when the stored header has one.
    const int bill = form->State().storedHeader.billId;
    // 180 less the bear of 36 leaves the company 144. The complement is 50 - 36 = 14 and carries
    // no company share, so the invoice totals 180 + 14 = 194.
    EXPECT_EQ(companyMoney(QStringLiteral("Select Co_disc From Bills_b Where Proc_id = 950")), Currency(144));
    EXPECT_EQ(companyMoney(QStringLiteral("Select Unit_price From Bills_b Where Proc_id = -1")), Currency(14));
    // The zero shows that headerMoney() does not pick up this invoice even with its own number, so
    // the header is read below by Bill_type = 2.
    EXPECT_EQ(headerMoney(bill, "Total_Cost"), Currency()) << "a company invoice is not of bill type 1";
    EXPECT_EQ(companyMoney(QStringLiteral("Select Total_Cost From Bills_a Where Bill_type = 2")), Currency(194));
    EXPECT_EQ(companyMoney(QStringLiteral("Select Co_disc From Bills_a Where Bill_type = 2")), Currency(144));
    // The patient is charged the bear and the complement together, 36 + 14 = 50, which is also 194
    // - 144.
    EXPECT_EQ(patientLedger(Patient).first, Currency(50));
    EXPECT_EQ(form->xNetCost->text(), QStringLiteral("50.00")) << "Total Bear";
    EXPECT_EQ(form->xCo_disc->text(), QStringLiteral("144.00"));
    // The save may leave the grid on another line, such as the complement, so the service is
    // located before its bear is read.
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Proc_id"), Listed200));
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Bear")).AsCurrency(), Currency(36));

    // A second service of 90 takes the complement's place.
    ASSERT_NO_FATAL_FAILURE(enter(*form, Listed100));
    // A bear of 18 on the 90 would bring the patient to 36 + 18 = 54. It is cut to 14, so the
    // company takes 90 - 14 = 76 and no complement is left. The patient's 50 stays the same in the
    // visit, ledger, balance and window.
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Proc_id < 0")), 0);
    EXPECT_EQ(companyMoney(QStringLiteral("Select Co_disc From Bills_b Where Proc_id = 951")), Currency(76));
    EXPECT_EQ(visitNet(), Currency(50));
    EXPECT_EQ(patientLedger(Patient).first, Currency(50));
    EXPECT_EQ(patientBalance(Patient), Currency(50));
    EXPECT_EQ(form->xNetCost->text(), QStringLiteral("50.00"));
}

TEST_F(CompanyInvoice, FirstPaymentUpToTheBearAndTheReceiptWithTheContract)
{
    TEditInvoice *form = openCompany();
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(enter(*form, Listed200));
    // The service has already been saved with the header, so the header goes back into edit before
    // the amount is typed. 51 is one above the bear of 50, the smallest whole amount that must be
    // refused.
    form->Header().Edit();
    form->Header().FieldByName(QStringLiteral("Amount")).SetAsCurrency(Currency(51));
    form->btnSave->click();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastText(), QStringLiteral("The amount paid is greater than required amount."));
    // The refusal has to come before anything is written: no voucher may exist for the rejected
    // amount.
    EXPECT_EQ(count(QStringLiteral("Vouchers")), 0);
    // Edit() is not called again: the corrected amount goes into the header as the refused save
    // left it. Exactly 50 is accepted, so the limit includes the bear itself.
    form->Header().FieldByName(QStringLiteral("Amount")).SetAsCurrency(Currency(50));
    form->btnSave->click();
    // The count is still 1 from the refusal, which shows that the second save raised no message of
    // its own.
    ASSERT_EQ(messages.count(), 1) << messages.lastText().toStdString();
    EXPECT_EQ(value(QStringLiteral("Select Trans_type From Vouchers")).toInt(), 0);
    // The first figure is the 50 charged for the visit, the second the 50 just paid, so the two
    // sides cancel out. The cash ledger receives the same 50.
    EXPECT_EQ(patientLedger(Patient), std::make_pair(Currency(50), Currency(50)));
    EXPECT_EQ(cashLedger().first, Currency(50));
    EXPECT_TRUE(calls.contains(QStringLiteral("PrintRep503Voucher 1|1|3|0"))) << calls.join(u',').toStdString();
    // Printing by the button must ask for the same report with the same arguments as the save did.
    form->btnPrint->click();
    EXPECT_EQ(calls.last(), QStringLiteral("PrintRep503Voucher 1|1|3|0"));
}

TEST_F(CompanyInvoice, LinesAreEnteredNeverChangedAndDeletedOnlyToday)
{
    TEditInvoice *form = openCompany();
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(enter(*form, Listed200));
    ASSERT_NO_FATAL_FAILURE(enter(*form, Listed100));
    const int bill = form->State().storedHeader.billId;

    // A saved line's quantity refuses to go into edit.
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Proc_id"), Listed100));
    // The rule is tested at two levels: the column reports itself as not editable, and the dataset
    // refuses Edit() even when called directly. RunGuarded() returns false for the refused call,
    // and the lines stay in Browse.
    EXPECT_FALSE(form->CompanyState().ColumnEditable(CoColQty, form->CompanyState().line));
    EXPECT_FALSE(RunGuarded([&] { form->Lines().Edit(); }));
    EXPECT_EQ(form->Lines().State(), DataSetState::Browse);

    // The complement line is never deleted by hand; a real one after a question.
    messages.queueAnswer(MessageButton::No);
    // The current line is still Listed100 from the Locate above. Both services together reach the
    // 50, so the two rows counted are the services, with no complement among them.
    form->btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_type = 2")), 2) << "No keeps the line";
    // The answer is queued before the click because the question is asked and answered inside it.
    messages.queueAnswer(MessageButton::Yes);
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Proc_id"), Listed200));
    form->btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Proc_id = 950")), 0);
    // 90 alone: bear 18, the company 72 and a complement of 32.
    EXPECT_EQ(companyMoney(QStringLiteral("Select Co_disc From Bills_b Where Proc_id = 951")), Currency(72));
    EXPECT_EQ(companyMoney(QStringLiteral("Select Unit_price From Bills_b Where Proc_id = -1")), Currency(32));
    EXPECT_EQ(visitNet(), Currency(50));
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Proc_id"), -1));
    // The number of messages is noted first, so that the refusal can be shown to ask no question
    // and give no warning.
    const int asked = messages.count();
    form->btnDelete->click();
    EXPECT_EQ(messages.count(), asked) << "the complement is refused without a word";
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Proc_id = -1")), 1);

    // Yesterday's invoice gives up nothing.
    run(QStringLiteral("Update Bills_a Set Bill_date = %1 Where Bill_type = 2")
            .arg(today.addDays(-1).toString(QStringLiteral("yyyyMMdd"))));
    // The invoice is opened again by its number, so that the window works from the changed date
    // and not from what the first window loaded earlier.
    TEditInvoice *old = openCompany(bill);
    ASSERT_TRUE(old);
    ASSERT_TRUE(old->Lines().Locate(QStringLiteral("Proc_id"), Listed100));
    old->btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Proc_id = 951")), 1);
}

TEST_F(CompanyInvoice, SpaceAddsALineAsOnTheCashInvoiceAndTheWindowSaysSo)
{
    ToolkitStart::run();
    TEditInvoice *form = openCompany();
    ASSERT_TRUE(form);
    TEditNormalInvoiceForm *cash = openNew(PlainPatient);
    ASSERT_TRUE(cash);
    // Both editors tell the same keys below their lines, in both languages.
    ASSERT_NE(form->lbLineKeys, nullptr);
    ASSERT_NE(cash->lbLineKeys, nullptr);
    EXPECT_TRUE(form->lbLineKeys->isVisible());
    // The captions are compared with each other as well as searched for the key's name, so a
    // change of wording in one editor alone fails here.
    EXPECT_EQ(form->lbLineKeys->Caption_e(), cash->lbLineKeys->Caption_e());
    EXPECT_EQ(form->lbLineKeys->Caption_a(), cash->lbLineKeys->Caption_a());
    EXPECT_TRUE(form->lbLineKeys->Caption_e().contains(QStringLiteral("Space")));
    EXPECT_TRUE(form->lbLineKeys->Caption_a().contains(QStringLiteral("مسافة")));

    // Space in the service column, on a grid without lines and on one with a
    // saved line: the picker opens and its service becomes a new line.
    for (const int procId : {Listed200, Listed100}) {
        SCOPED_TRACE(procId);
        ModalAnswer<TFormSelectService> picker(choose(procId));
        // The click near the top left corner puts the focus in the first column, the service
        // column in a left-to-right window, before Space is sent.
        QTest::mouseClick(form->G->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(form->G, Qt::Key_Space);
        ASSERT_TRUE(waitFor([&] { return picker.count() == 1; }));
        EXPECT_EQ(form->Lines().State(), DataSetState::Insert);
        EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Proc_id")).AsInteger(), procId);
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
        // The return from Insert to Browse marks the end of the save, and the table is counted
        // only after that.
        ASSERT_TRUE(waitFor([&] { return form->Lines().State() == DataSetState::Browse; }));
        EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Proc_id = %1").arg(procId)), 1);
    }
}

// A new invoice of either editor, in either language and calendar: before
// its first save its Date box shows today in the working calendar with the
// time, as the saved invoice then shows it; the line below the grid says how
// a line is added, and Space in the service column of the empty grid adds one.
TEST_F(CompanyInvoice, ANewInvoiceShowsTodayAndHowToAddALine)
{
    ToolkitStart::run();
    // Two editors, two calendars and two languages make eight passes, each with a window of its
    // own.
    for (const bool company : {false, true}) {
        for (const bool hijri : {false, true}) {
            for (const bool arabic : {false, true}) {
                SCOPED_TRACE(
                    QStringLiteral("%1 %2 %3")
                        .arg(company ? "company" : "cash", hijri ? "Hijri" : "Gregorian", arabic ? "Arabic" : "English")
                        .toStdString());
                Vel::SetAppRightToLeft(arabic);
                SetupData.UseHijri = hijri;
                // Today's number is read after the calendar is switched because it follows that
                // setting. The check below stops the pass if the number belongs to the other
                // calendar, since the later comparisons would then prove nothing.
                const int today = TodayIntDate();
                ASSERT_EQ(Vel::IsHijriIntDate(today), hijri) << today;
                // As the front desk opens it: a doctor proposed, no clinic chosen yet.
                TEditNormalInvoiceForm *form =
                    company
                        ? static_cast<TEditNormalInvoiceForm *>(new TEditInvoice(0, 3, 4, QString(), Currency(Patient)))
                        : new TEditNormalInvoiceForm(0, Doctor, Currency(PlainPatient));
                forms << form;
                ASSERT_TRUE(form->Open()) << messages.lastText().toStdString();
                form->resize(1000, 640);
                form->show();
                QApplication::processEvents();

                const QString shown = form->xBillDateTime->text();
                // The number splits by division: 20240315 / 10000 gives the year 2024 and 20240315
                // % 100 gives the day 15. Looking for the parts separately leaves the order and
                // separators of the shown date open.
                EXPECT_TRUE(shown.contains(QString::number(today / 10000))) << shown.toStdString();
                EXPECT_TRUE(shown.contains(QString::number(today % 100))) << shown.toStdString();
                // Bill_time is a number with hours times 100 plus minutes. 905 gives 9 and 05, and
                // the minutes are padded to two digits so that the expected ending is "9:05" and
                // not "9:5".
                const int time = form->Header().FieldByName(QStringLiteral("Bill_time")).AsInteger();
                EXPECT_TRUE(
                    shown.endsWith(QStringLiteral("%1:%2").arg(time / 100).arg(time % 100, 2, 10, QLatin1Char('0'))))
                    << shown.toStdString();
                ASSERT_TRUE(form->lbLineKeys->isVisible());
                EXPECT_TRUE(
                    form->lbLineKeys->text().contains(arabic ? QStringLiteral("مسافة") : QStringLiteral("Space")))
                    << form->lbLineKeys->text().toStdString();
                EXPECT_TRUE(form->grab().save(
                    testsupport::screenshotFolder()
                    + QStringLiteral("/NewInvoice-%1-%2-%3.png")
                          .arg(company ? "company" : "cash", hijri ? "hijri" : "gregorian", arabic ? "ar" : "en")));

                // Doctor and clinic are filled in after the date box has been read, so the
                // comparison below also shows that typing in the header leaves the date and time
                // alone.
                form->Header().FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(Doctor);
                form->Header().FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(Clinic);
                EXPECT_EQ(form->xBillDateTime->text(), shown);

                // Space on the empty grid, in its service column at the side
                // the language starts from: the picker's service is a new line.
                int picked = 0;
                ModalAnswer<TFormSelectService> picker([&](TFormSelectService &p) {
                    if (picked++ == 0)
                        choose(company ? Listed100 : B)(p);
                    else
                        p.reject(); // the picker that opens again for the next service
                });
                QWidget *cells = form->G->viewport();
                // In Arabic the columns run from the right, so the service column is reached 5
                // pixels from the right edge instead of the left.
                QTest::mouseClick(cells, Qt::LeftButton, {}, QPoint(arabic ? cells->width() - 5 : 5, 5));
                QTest::keyClick(form->G, Qt::Key_Space);
                // At least one opening is awaited, not exactly one, because the picker may already
                // have opened again for the next service.
                ASSERT_TRUE(waitFor([&] { return picked >= 1; }));
                EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Proc_id")).AsInteger(), company ? Listed100 : B);
                QTest::mouseClick(form->btnSave, Qt::LeftButton);
                // Both conditions are needed: the header must be stored and the lines must have
                // left Insert before the saved values are compared.
                ASSERT_TRUE(waitFor(
                    [&] { return form->State().headerStored && form->Lines().State() == DataSetState::Browse; }));
                ASSERT_EQ(messages.count(), 0) << messages.lastText().toStdString();
                EXPECT_EQ(form->xBillDateTime->text(), shown) << "as the saved invoice shows it";
                EXPECT_EQ(form->Header().FieldByName(QStringLiteral("Bill_date")).AsInteger(), today);
                // The window is closed before the next pass changes the language and calendar,
                // which are settings shared by the whole program.
                ASSERT_TRUE(closeWindow(form));
            }
        }
    }
}

TEST_F(CompanyInvoice, AServiceWithoutTermsIsRefused)
{
    TEditInvoice *form = openCompany();
    ASSERT_TRUE(form);
    // A priced service is entered first so that there is a price of 180 which the refused line
    // could wrongly carry over.
    ASSERT_NO_FATAL_FAILURE(enter(*form, Listed200));
    ModalAnswer<TFormSelectService> picker(choose(Unlisted));
    RunGuarded([&] { form->AddLine(); });
    ASSERT_GE(messages.count(), 1);
    EXPECT_EQ(messages.lastText(), QStringLiteral("This service has no terms under the patient's contract class."));
    EXPECT_NE(form->Lines().FieldByName(QStringLiteral("Unit_price")).AsCurrency(), Currency(180))
        << "the previous service's price is not kept";
    // Proc_id 952 is the service without terms: the refusal must leave no row of it behind.
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Proc_id = 952")), 0);
}

TEST_F(CompanyInvoice, TheOpenProcedureByNameAndTheCloseRule)
{
    RegisterBillingCommands();
    // An empty command is registered under this name, so running it during the test does nothing.
    RegisterCommand(QStringLiteral("ShowLastPatientInfo"), CommandProc([] {}));
    ASSERT_TRUE(CommandRegistered(QStringLiteral("ShowEditInvoice")));
    const int before = QApplication::topLevelWidgets().size();
    // The arguments travel as one text separated by bars: 3 is the contract, checked below, 4 its
    // class, and the patient comes last.
    RunCommand(QStringLiteral("ShowEditInvoice"), QStringLiteral("0|3|4|%1").arg(Patient));
    QApplication::processEvents();
    TEditInvoice *form = nullptr;
    // The command hands back no window, so the invoice is found by its type among all the widgets
    // of the program.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = dynamic_cast<TEditInvoice *>(w))
            form = f;
    ASSERT_TRUE(form) << before;
    forms << form;
    EXPECT_EQ(form->ContractInfo().Contract_id, 3);

    // Paid 50 and emptied of its service: closing returns the 50 and voids it.
    form->Header().FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(Doctor);
    form->Header().FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(Clinic);
    ASSERT_NO_FATAL_FAILURE(enter(*form, Listed200));
    form->Header().Edit();
    form->Header().FieldByName(QStringLiteral("Amount")).SetAsCurrency(Currency(50));
    form->btnSave->click();
    messages.queueAnswer(MessageButton::Yes);
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Proc_id"), Listed200));
    form->btnDelete->click();
    // With its only service gone the invoice costs nothing while 50 is still paid, so the last
    // message is this warning and not the question before it.
    EXPECT_EQ(messages.lastText(), QStringLiteral("The credit amount becomes greatter than the total cost."));
    EXPECT_TRUE(closeWindow(form));
    // The returned 50 is a voucher of its own with Trans_type 1, beside the collecting one of type
    // 0. The invoice's paid amount falls to zero, its row stays in the table marked as deleted,
    // and the patient's balance ends at zero.
    EXPECT_EQ(companyMoney(QStringLiteral("Select Debits From Vouchers Where Trans_type = 1")), Currency(50));
    EXPECT_EQ(companyMoney(QStringLiteral("Select Amount From Bills_a Where Bill_type = 2")), Currency());
    EXPECT_TRUE(value(QStringLiteral("Select Deleted From Bills_a Where Bill_type = 2")).toBool());
    EXPECT_EQ(patientBalance(Patient), Currency());
}

TEST_F(CompanyInvoice, ThePatientComesFromTheContractedPatientPicker)
{
    RegisterPatientsCommands();
    ASSERT_TRUE(CommandRegistered(QStringLiteral("SelectContractedPatient")));
    // Nothing chosen: nothing opens.
    {
        // This answer lives in its own block so that it is gone before the second one, which
        // chooses a patient, is set up.
        ModalAnswer<TCompanyCustSelectForm> cancel([](TCompanyCustSelectForm &picker) { picker.reject(); });
        // With no contract, class or patient given, the procedure has to ask for them through the
        // picker.
        ShowEditInvoice(0, 0, 0, QString(), Currency());
        ASSERT_EQ(cancel.count(), 1);
    }
    for (QWidget *w : QApplication::allWidgets())
        ASSERT_FALSE(dynamic_cast<TEditInvoice *>(w));

    // Each setData() is followed by a direct call of the matching change method, the contract
    // before its class. This local name hides the choose() helper that the other tests use.
    ModalAnswer<TCompanyCustSelectForm> choose([](TCompanyCustSelectForm &picker) {
        picker.cbContract->setData(QStringLiteral("3"));
        picker.ContractChanged();
        picker.cbClass->setData(QStringLiteral("4"));
        picker.ClassChanged();
        picker.btnSelect->click();
    });
    ShowEditInvoice(0, 0, 0, QString(), Currency());
    ASSERT_EQ(choose.count(), 1);
    TEditInvoice *form = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = dynamic_cast<TEditInvoice *>(w))
            form = f;
    ASSERT_TRUE(form) << messages.lastText().toStdString();
    forms << form;
    // The picked patient, contract and class must all arrive in the invoice, although the call
    // itself passed only zeros.
    EXPECT_EQ(form->ContractInfo().Cust_id, Currency(Patient));
    EXPECT_EQ(form->xContract->text(), QStringLiteral("Noor contract"));
    EXPECT_EQ(form->xCardId->text(), QStringLiteral("M-55"));
    EXPECT_EQ(form->Header().FieldByName(QStringLiteral("Contract_class_id")).AsInteger(), 4);
}

// The company invoice's collecting voucher taken by its keys inside the main
// window's area, F8 on the invoice and F12 on the voucher, which proposes
// the bear due: back on the invoice when the voucher closes (Esc), the
// invoice shows the amount paid and nothing due, no Refresh pressed.
TEST_F(CompanyInvoice, BackFromItsVoucherTheInvoiceShowsWhatWasPaid)
{
    ToolkitStart::run();
    // The scope is opened before the finance commands are registered, so that they go into it.
    CommandRegistryScope realScreens; // the voucher screens themselves, not the fixture's records
    RegisterFinanceCommands();
    QMdiArea area;
    area.resize(1280, 760);
    area.show();
    SetScreenArea(&area);
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        // Each language starts from empty tables and zero balances. The amount is later read by
        // Bill_type alone, so an invoice left from the first pass could be read in place of the
        // new one.
        run(QStringLiteral("Delete From Bills_b; Delete From Bills_a; Delete From Vouchers; Delete From Cust_ledger; "
                           "Delete From Cash_ledger; Update Customers Set Debits = 0, Credits = 0"));
        auto *form = new TEditInvoice(0, 3, 4, QString(), Currency(Patient));
        forms << form;
        ASSERT_TRUE(form->Open()) << messages.lastText().toStdString();
        ShowInMainWindow(form);
        form->Header().FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(Doctor);
        form->Header().FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(Clinic);
        ASSERT_NO_FATAL_FAILURE(enter(*form, Listed200));
        const Currency bear(50);
        EXPECT_EQ(form->xAmount->text(), QStringLiteral("0.00"));
        // The due amount is the bear of 36 plus the complement of 14, with nothing paid yet.
        EXPECT_EQ(form->xDue->text(), QStringLiteral("50.00"));

        // The check passed in reads the invoice's paid amount from the database, so a failure
        // there can be told apart from a window that did not refresh.
        ASSERT_NO_FATAL_FAILURE(collectByItsVoucher(area, form, [&] {
            ASSERT_EQ(companyMoney(QStringLiteral("Select Amount From Bills_a Where Bill_type = 2")), bear)
                << "the voucher paid the bear";
        }));
        // The invoice reads itself again as it comes forward.
        EXPECT_TRUE(waitFor([&] { return form->xAmount->text() == QStringLiteral("50.00"); }))
            << form->xAmount->text().toStdString();
        EXPECT_EQ(form->xDue->text(), QStringLiteral("0.00"));
        EXPECT_TRUE(area.grab().save(testsupport::screenshotFolder()
                                     + QStringLiteral("/Edit_Invoice-paid-%1.png").arg(arabic ? "ar" : "en")));
        area.closeAllSubWindows();
        // Qt puts off the deletion of widgets released with deleteLater(). Sending those events
        // here destroys them before the next pass empties the tables and changes the language.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The area is a local variable, so the screen host must let go of its address before the test
    // returns.
    SetScreenArea(nullptr);
}

TEST_F(CompanyInvoice, ScreenshotsInBothLanguages)
{
    ToolkitStart::run();
    QImage shots[2];
    // The flag is also the index of the picture: false is 0 for English, true is 1 for Arabic.
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        run(QStringLiteral("Delete From Bills_b; Delete From Bills_a; Delete From Vouchers; Delete From Cust_ledger"));
        TEditInvoice *form = openCompany();
        ASSERT_TRUE(form);
        ASSERT_NO_FATAL_FAILURE(enter(*form, Listed200));
        ASSERT_NO_FATAL_FAILURE(enter(*form, Listed100));
        // Both windows get the same size, so that the pictures do not differ at the end merely by
        // their dimensions.
        form->resize(1000, 640);
        QApplication::processEvents();
        EXPECT_EQ(form->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(form->xNetCost->text(), QStringLiteral("50.00"));
        if (arabic) {
            EXPECT_EQ(form->xCompany->text(), QStringLiteral("التعاونية"));
            // Glyph number 0 is what a font gives for a character it lacks, so finding it would
            // mean empty boxes in place of the Arabic name. The list must not be empty, or the
            // search for 0 would pass without testing anything.
            const QList<quint32> glyphs =
                testsupport::rightToLeftGlyphs(form->xCompany->text(), form->xCompany->font());
            ASSERT_FALSE(glyphs.isEmpty());
            EXPECT_FALSE(glyphs.contains(0u));
        }
        shots[arabic] = form->grab().toImage();
        EXPECT_TRUE(shots[arabic].save(testsupport::screenshotFolder()
                                       + QStringLiteral("/Edit_Invoice-%1.png").arg(arabic ? "ar" : "en")));
    }
    // Two equal pictures would mean that the change of language had no effect on the window.
    EXPECT_NE(shots[0], shots[1]);
}

} // namespace
