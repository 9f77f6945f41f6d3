// The company periodic invoice editor against the application server on
// loopback: contract 3's class with a visit bear of 50, a service of group 5
// and a consultation of group 1, one contracted patient; lines saved with
// their sessions and the visit's complement, a one-session line completed,
// lines deleted with their sessions only when the rules allow, a saved
// receipt printed twice (without and with the contract), "Edit patient
// record" saving the invoice's patient in the company patient form, the
// rights of its screen key, the open procedure by name, and screenshots in
// both languages.
#include "CompanyInvoiceOnServer.h"

#include "client/billing/BillingCommands.h"
#include "client/billing/Edit_InsurPeriodic_Invoice.h"
#include "client/billing/Edit_InvoiceRules.h"
#include "client/billing/Edit_Normal_PeriodicProcsRules.h"
#include "client/billing/Edit_Normal_PeriodicProcsSessions.h"
#include "client/core/CommandRegistry.h"
#include "client/core/ScreenHost.h"
#include "client/patients/Company_Cust_New.h"
#include "client/patients/PatientFile.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace invoicetest;

namespace {

// Drives the company periodic invoice editor through its grid, buttons and keys, then reads the
// server's tables to see what was stored. openPeriodic creates the form and enterPeriodic adds and
// saves a service line; most tests start with these two. The amounts follow one rule: the patient
// pays 50 for the visit, and when his share of the services is less, a complement line with
// Proc_id -1 makes up the difference. `messages` records each message and supplies queued answers,
// so tests compare its count before and after a step.
class InsurPeriodicInvoice : public CompanyInvoiceOnServer
{
protected:
    // The same numbers are written out in the SQL of SetUp, so a change here has to be made there
    // too.
    static constexpr int Physio = 960, Consult = 961;

    // Adds two services to the contract of the base fixture. Their own rows hold -1 for discount
    // and bear, and the 20 % of the group rows is what applies: 40 on two sessions of 100, and 10
    // on a consultation of 50.
    void SetUp() override
    {
        CompanyInvoiceOnServer::SetUp();
        if (HasFatalFailure())
            return;
        // Group 5 (physiotherapy, 100) and group 1 (a consultation, 50), the
        // patient bearing 20 % of each.
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost, Offer_cost, Is_active) Values "
            "(960, 5, 'علاج طبيعي', 'Physiotherapy', 100, 0, 1), (961, 1, 'كشف تأمين', 'Insured consultation', 50, "
            "0, 1)",
            "Insert Into Classes_Group_Info (Class_id, Contract_id, Group_id, Discount, Bear_Percent, Bear_Amount, "
            "Max_Day_Bear, Coverage, Bear_Type) Values (4, 3, 5, 0, 20, -1, -1, -1, 1), "
            "(4, 3, 1, 0, 20, -1, -1, -1, 1)",
            "Insert Into Classes_Service_Info (Class_id, Contract_id, Group_id, Proc_id, Is_Excepted, Discount, "
            "Bear_Percent, Bear_Amount, Coverage) Values (4, 3, 5, 960, 0, -1, -1, -1, -1), "
            "(4, 3, 1, 961, 0, -1, -1, -1, -1)",
        }));
    }

    // Uses contract 3, class 4 and patient 1003. A billId of 0 starts a new invoice with doctor
    // and clinic filled in; the result is nullptr when the form does not open, so callers test it
    // before use.
    TEditInsurPeriodicInvoice *openPeriodic(int billId = 0) { return openCompany<TEditInsurPeriodicInvoice>(billId); }
    // A new line of the service with `qty` sessions (Space in the service
    // column opens the picker), saved.
    void enterPeriodic(TEditInsurPeriodicInvoice &form, int procId, int qty)
    {
        {
            // The answer has to be in place before the key is sent, because the picker is modal
            // and GridKey does not return until it closes.
            ModalAnswer<TFormSelectService> picker(choose(procId));
            RunGuarded([&] {
                form.AddLine();
                int key = Qt::Key_Space;
                form.GridKey(CoColProcId, key);
            });
            ASSERT_EQ(picker.count(), 1);
        }
        // Picking a service does not save the line. It must still be in Insert here, so that the
        // quantity can be changed before the save.
        ASSERT_EQ(form.Lines().State(), DataSetState::Insert);
        if (qty != 1)
            form.Lines().FieldByName(QStringLiteral("Qty")).SetAsInteger(qty);
        // Messages may have been recorded by earlier steps, so only a rise in the count means that
        // this save complained. The ASSERTs leave just this helper; callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        const int before = messages.count();
        form.btnSave->click();
        ASSERT_EQ(messages.count(), before) << messages.lastText().toStdString();
        ASSERT_EQ(form.Lines().State(), DataSetState::Browse);
        // Saving may also add or remove the complement line, and that must not move the current
        // row away from the service just entered.
        EXPECT_EQ(form.Lines().FieldByName(QStringLiteral("Proc_id")).AsInteger(), procId)
            << "the posted line stays current";
    }
    // The condition is appended directly after "And", so it must not be empty. Without a Proc_id
    // in it, the complement's session is counted too.
    int sessions(const QString &where) const
    {
        return count(QStringLiteral("Bills_C"), QStringLiteral("Bill_type = 2 And ") + where);
    }
    int rowOf(int procId) const
    {
        return value(QStringLiteral("Select Row_id From Bills_b Where Bill_type = 2 And Proc_id = %1").arg(procId))
            .toInt();
    }
};

TEST_F(InsurPeriodicInvoice, ALineIsSavedWithItsSessionsAndTheVisitsComplement)
{
    TEditInsurPeriodicInvoice *form = openPeriodic();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Fx->Caption_e(), QStringLiteral("Insurance Periodic Invoice"));
    ASSERT_TRUE(form->SessionsPanel);

    // Group 5: price and quantity typed while the line is entered; a
    // consultation: the price only.
    {
        // Only opens the line to see which columns can be edited; it is cancelled below and never
        // stored.
        ModalAnswer<TFormSelectService> picker(choose(Consult));
        RunGuarded([&] {
            form->AddLine();
            form->PickCompanyService();
        });
        ASSERT_EQ(picker.count(), 1);
    }
    // A consultation has one session, so its quantity is locked while its price stays open.
    EXPECT_FALSE(form->G->Columns(CoColPrice).ReadOnly);
    EXPECT_TRUE(form->G->Columns(CoColQty).ReadOnly);
    // Drops the unfinished line so that enterPeriodic begins with a new one.
    form->Lines().Cancel();

    // 100 × 2: the patient bears 40, the company 160 and a complement of 10
    // makes the visit's 50.
    ASSERT_NO_FATAL_FAILURE(enterPeriodic(*form, Physio, 2));
    // Kept to show at the end that the second service joined this invoice and did not start
    // another.
    const int bill = form->State().storedHeader.billId;
    EXPECT_EQ(value(QStringLiteral("Select IsPeriodic From Bills_a Where Bill_type = 2")).toInt(), 1);
    // Sessions are numbered from 1 in Bills_C but from 0 in this list, hence planned[k - 1] below.
    const QVector<int> planned = billing::PlannedSessionDates(TodayIntDate(), 2);
    for (int k = 1; k <= 2; ++k)
        EXPECT_EQ(value(QStringLiteral("Select Bill_date From Bills_C Where Bill_type = 2 And Proc_Row_id = 1 And "
                                       "Row_id = %1 And Status = 0")
                            .arg(k))
                      .toInt(),
                  planned[k - 1]);
    EXPECT_EQ(form->SessionsPanel->Sessions().RecordCount(), 2);
    EXPECT_EQ(form->SessionsPanel->ServiceName->text(), QStringLiteral("Physiotherapy"));
    EXPECT_FALSE(form->SessionsPanel->ShowPanel->isVisible()) << "a course of two ends in the follow-up list";
    EXPECT_EQ(companyMoney(QStringLiteral("Select Co_disc From Bills_b Where Proc_id = 960")), Currency(160));
    EXPECT_EQ(companyMoney(QStringLiteral("Select Unit_price From Bills_b Where Proc_id = -1")), Currency(10));
    EXPECT_EQ(sessions(QStringLiteral("Proc_id = -1")), 1) << "the complement has its one session";
    // The complement counts in the total but not in the company's part: 200 + 10 = 210, less 160,
    // leaves the patient 50.
    EXPECT_EQ(companyMoney(QStringLiteral("Select Total_Cost From Bills_a Where Bill_type = 2")), Currency(210));
    EXPECT_EQ(companyMoney(QStringLiteral("Select Co_disc From Bills_a Where Bill_type = 2")), Currency(160));
    EXPECT_EQ(patientLedger(Patient).first, Currency(50));
    EXPECT_EQ(form->xNetCost->text(), QStringLiteral("50.00"));
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Proc_id"), Physio));
    // The line keeps its own share of 40; the 10 that completes the visit is only on the
    // complement line.
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Bear")).AsCurrency(), Currency(40));

    // A consultation of 50 (bear 10): the complement goes, the day stays 50.
    ASSERT_NO_FATAL_FAILURE(enterPeriodic(*form, Consult, 1));
    // The shares are now 40 + 10 = 50, which is the visit's amount, so nothing is left for a
    // complement.
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Proc_id = -1")), 0);
    EXPECT_EQ(sessions(QStringLiteral("Proc_id = -1")), 0) << "its session went with it";
    // Total 200 + 50 = 250, less the company's 160 + 40 = 200, gives 50.
    EXPECT_EQ(visitNet(), Currency(50));
    EXPECT_EQ(patientLedger(Patient).first, Currency(50));
    EXPECT_EQ(bill, form->State().storedHeader.billId);
}

TEST_F(InsurPeriodicInvoice, AOneSessionLineIsCompletedInTheEditor)
{
    TEditInsurPeriodicInvoice *form = openPeriodic();
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(enterPeriodic(*form, Consult, 1));
    // The panel that completes a service directly shows for a line of one session; a course of two
    // hides it.
    ASSERT_TRUE(form->SessionsPanel->ShowPanel->isVisible());
    form->SessionsPanel->btnCompleteProc->click();
    ASSERT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    const QVector<QVariant> line = row(QStringLiteral("Select Completed_Num, IsCompleted From Bills_b Where "
                                                      "Bill_type = 2 And Proc_id = 961"));
    // One completed session out of a quantity of 1 also marks the whole line as completed.
    EXPECT_EQ(line.value(0).toInt(), 1);
    EXPECT_TRUE(line.value(1).toBool());
    // The count covers the whole invoice. The consultation's share is 10, so there is a complement
    // of 40 with a session of its own, and completing the service leaves that one alone.
    EXPECT_EQ(sessions(QStringLiteral("Status = 2")), 1);
    EXPECT_FALSE(form->SessionsPanel->ShowPanel->isVisible());
    EXPECT_EQ(form->SessionsPanel->Sessions().FieldByName(QStringLiteral("StatusName")).AsString(),
              QStringLiteral("Completed"));
}

TEST_F(InsurPeriodicInvoice, ALineGoesWithItsSessionsOnlyWhenTheRulesAllow)
{
    TEditInsurPeriodicInvoice *form = openPeriodic();
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(enterPeriodic(*form, Physio, 2));
    ASSERT_NO_FATAL_FAILURE(enterPeriodic(*form, Consult, 1));
    const int bill = form->State().storedHeader.billId;
    // Columns another screen sets, which the rebuild keeps.
    run(QStringLiteral("Update Bills_b Set Approval_id = 'AP-9', Followup_date = 20991231 Where Proc_id = 961"));
    // Taken after the update above, so it includes the two columns set there. Row_id is part of
    // it: the line must keep its number even though the line before it is deleted.
    const auto consultBefore = row(QStringLiteral("Select Row_id, Qty, Unit_price, Cur_Proc_Cost, Doctor_id, "
                                                  "Clinic_id, Duty_type, Followup_date, Approval_id, Completed_Num, "
                                                  "IsCompleted From Bills_b Where Proc_id = 961"));

    // Ctrl+Delete asks and No keeps the line; Ctrl+Shift+Delete does nothing.
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Proc_id"), Physio));
    // Queued before the key is sent, because the question is asked and answered while the event is
    // being handled.
    messages.queueAnswer(MessageButton::No);
    QKeyEvent ctrlDelete(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::sendEvent(form->G, &ctrlDelete);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("All procedures will be deleted.")))
        << messages.lastText().toStdString();
    QKeyEvent ctrlShiftDelete(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(form->G, &ctrlShiftDelete);
    // No answer is queued for this key; the count staying at 1 shows that the grid did not treat
    // it as Ctrl+Delete.
    EXPECT_EQ(messages.count(), 1) << "no question asked";
    EXPECT_EQ(sessions(QStringLiteral("Proc_id = 960")), 2);

    // Yes: the line and its sessions go; the day is rebuilt around the rest.
    messages.queueAnswer(MessageButton::Yes);
    form->btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Proc_id = 960")), 0);
    EXPECT_EQ(sessions(QStringLiteral("Proc_id = 960")), 0);
    // Reads the same columns in the same order as consultBefore, since the two rows are compared
    // value by value.
    EXPECT_EQ(row(QStringLiteral("Select Row_id, Qty, Unit_price, Cur_Proc_Cost, Doctor_id, Clinic_id, Duty_type, "
                                 "Followup_date, Approval_id, Completed_Num, IsCompleted From Bills_b Where "
                                 "Proc_id = 961")),
              consultBefore);
    // 50 alone: bear 10, the company 40 and a complement of 40.
    EXPECT_EQ(companyMoney(QStringLiteral("Select Co_disc From Bills_b Where Proc_id = 961")), Currency(40));
    EXPECT_EQ(companyMoney(QStringLiteral("Select Unit_price From Bills_b Where Proc_id = -1")), Currency(40));
    EXPECT_EQ(visitNet(), Currency(50));
    EXPECT_EQ(patientLedger(Patient).first, Currency(50));

    // The complement, a line with a completed session and yesterday's
    // invoice give up nothing, without a word.
    const int asked = messages.count();
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Proc_id"), -1));
    form->btnDelete->click();
    // Changed in SQL under the open form, so the refusal has to come from the session as it is
    // stored now and not from what was loaded when the line was saved.
    run(QStringLiteral("Update Bills_C Set Status = 2, Date_Act = Bill_date Where Bill_type = 2 And Proc_id = 961"));
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Proc_id"), Consult));
    form->btnDelete->click();
    EXPECT_EQ(messages.count(), asked);
    // The consultation and its complement are both still there.
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_type = 2")), 2);
    // Takes the completed status away again, so that the date is the only reason left for the next
    // refusal.
    run(QStringLiteral("Update Bills_C Set Status = 0 Where Bill_type = 2"));
    run(QStringLiteral("Update Bills_a Set Bill_date = %1 Where Bill_type = 2")
            .arg(today.addDays(-1).toString(QStringLiteral("yyyyMMdd"))));
    // Opened again by number so that the form reads the changed date; the first form was loaded
    // while the invoice was still today's.
    TEditInsurPeriodicInvoice *old = openPeriodic(bill);
    ASSERT_TRUE(old);
    ASSERT_TRUE(old->Lines().Locate(QStringLiteral("Proc_id"), Consult));
    old->btnDelete->click();
    EXPECT_EQ(messages.count(), asked);
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Proc_id = 961")), 1);
    EXPECT_EQ(sessions(QStringLiteral("Proc_id = 961")), 1);
}

// The receipt of a first payment: with the invoice's voucher count and no
// contract, then with the count Print took last and the contract.
TEST_F(InsurPeriodicInvoice, ASavedReceiptIsPrintedTwice)
{
    TEditInsurPeriodicInvoice *form = openPeriodic();
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(enterPeriodic(*form, Physio, 1));
    const int bill = form->State().storedHeader.billId;
    calls.clear();
    // Besides printing, this makes the editor take the voucher count while it is 0, and the second
    // receipt call below still carries that 0.
    QTest::keyClick(form, Qt::Key_F10); // no receipt yet: the invoice's print, 0 vouchers
    EXPECT_EQ(calls, QStringList{QStringLiteral("PrintRep503Company 0|%1|3|0").arg(bill)});
    calls.clear();
    form->xAmount->setFocus();
    form->xAmount->selectAll();
    // The text was selected first, so the typing replaces the amount. One session of 100 leaves a
    // share of 20 and a complement of 30, so 50 pays the visit in full.
    QTest::keyClicks(form->xAmount, QStringLiteral("50"));
    QTest::keyClick(form, Qt::Key_F12);
    ASSERT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    ASSERT_EQ(count(QStringLiteral("Vouchers"), QStringLiteral("Trans_type = 0")), 1);
    const int receipt = value(QStringLiteral("Select Trans_id From Vouchers Where Trans_type = 0")).toInt();
    // The fields are voucher count, receipt, contract and a last 0. The first call has the fresh
    // count 1 and contract 0; the second has the old count 0 and contract 3.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("PrintRep503Voucher 1|%1|0|0").arg(receipt),
                                  QStringLiteral("PrintRep503Voucher 0|%1|3|0").arg(receipt)}));
    // Print now takes the count of one voucher and prints the receipt once.
    calls.clear();
    // The count is taken again, now 1, and the contract is passed as well, so this call differs
    // from both earlier ones.
    QTest::keyClick(form, Qt::Key_F10);
    EXPECT_EQ(calls, QStringList{QStringLiteral("PrintRep503Voucher 1|%1|3|0").arg(receipt)});
}

// "Edit patient record" opens the invoice's patient in the company patient
// form of its contract and class; what is saved there is his row, his card
// stays, and the editor shows him again.
TEST_F(InsurPeriodicInvoice, EditPatientRecordSavesTheInvoicesPatient)
{
    // Connects the command name to the real patient form, which the editor reaches only by that
    // name. A saved form answers "1", a cancelled one an empty text.
    RegisterQueryCommand(QStringLiteral("EditCompanyCust"), [](const QString &a) {
        return EditCompanyCust(CommandIntArgument(a, 0), CommandIntArgument(a, 1), CommandIntArgument(a, 2))
                   ? QStringLiteral("1")
                   : QString();
    });
    TEditInsurPeriodicInvoice *form = openPeriodic();
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(enterPeriodic(*form, Physio, 1));
    ASSERT_TRUE(form->btnEditPatient->isEnabled());
    EXPECT_EQ(form->btnEditPatient->Caption_e(), QStringLiteral("Edit patient record"));
    // Filled while the patient form is open and checked after the click, because the form cannot
    // be relied on once it has closed.
    QString shownCard;
    {
        // Runs while the click below is still waiting for the modal form: it reads the card,
        // replaces the name and saves with F12.
        ModalAnswer<TCompanyCustNewForm> answer([&](TCompanyCustNewForm &f) {
            shownCard = f.xContract_Card->text();
            QLineEdit *name = f.file().xCust_name;
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("Mona Salem"));
            QTest::keyClick(&f, Qt::Key_F12);
        });
        QTest::mouseClick(form->btnEditPatient, Qt::LeftButton);
        ASSERT_EQ(answer.count(), 1);
    }
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(shownCard, QStringLiteral("M-55"));
    EXPECT_EQ(value(QStringLiteral("Select Cust_name From Customers Where Cust_id = 1003")).toString(),
              QStringLiteral("Mona Salem"));
    EXPECT_EQ(value(QStringLiteral("Select Cust_name_e From Customers Where Cust_id = 1003")).toString(),
              QStringLiteral("Mona"))
        << "the English name the form does not show stays";
    EXPECT_EQ(count(QStringLiteral("Customers")), 3) << "no new patient";
    EXPECT_EQ(value(QStringLiteral("Select Contract_Card_id From Customer_Contracts Where Cust_id = 1003 And "
                                   "Contract_id = 3"))
                  .toString(),
              QStringLiteral("M-55"));
    EXPECT_EQ(form->ContractInfo().Cust_name, QStringLiteral("Mona Salem")) << "read again";

    // Without the Open right of its screen key the button refuses.
    UserPrivileges.append({QStringLiteral("Edit_InsurPeriodic_Invoice"), {}, {}, false, true, true, true});
    // Should the form open after all, this closes it at once so the test fails on the count and
    // does not hang.
    ModalAnswer<TCompanyCustNewForm> none([](TCompanyCustNewForm &f) { f.reject(); });
    QTest::mouseClick(form->btnEditPatient, Qt::LeftButton);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
}

TEST_F(InsurPeriodicInvoice, LinesNeedTheEditRightOfItsScreenKey)
{
    TzSecUsersFormPreviliges p;
    p.ScreenKey = QStringLiteral("Edit_InsurPeriodic_Invoice");
    p.CanOperate = p.CanAdd = p.CanDel = true; // no Edit
    // Set before the form is opened. The Open right is there, so opening succeeds and only the
    // adding of a line is refused.
    UserPrivileges = {p};
    TEditInsurPeriodicInvoice *form = openPeriodic();
    ASSERT_TRUE(form);
    // RunGuarded returns false when the action is broken off, which is how the refusal inside
    // AddLine shows here.
    EXPECT_FALSE(RunGuarded([&] { form->AddLine(); }));
    ASSERT_GE(messages.count(), 1);
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(count(QStringLiteral("Bills_b")), 0);
}

TEST_F(InsurPeriodicInvoice, TheOpenProcedureByNameAndScreenshotsInBothLanguages)
{
    RegisterBillingCommands();
    // The patients' command, as the program registers it, so the screenshots
    // show "Edit patient record" as the user finds it.
    RegisterQueryCommand(QStringLiteral("EditCompanyCust"), [](const QString &) { return QString(); });
    RegisterCommand(QStringLiteral("ShowLastPatientInfo"), CommandProc([] {}));
    ASSERT_TRUE(CommandRegistered(QStringLiteral("ShowEditInsurPeriodicInvoice")));
    // The parts are invoice, contract, class and patient; invoice 0 asks for a new one.
    RunCommand(QStringLiteral("ShowEditInsurPeriodicInvoice"), QStringLiteral("0|3|4|%1").arg(Patient));
    QApplication::processEvents();
    TEditInsurPeriodicInvoice *opened = nullptr;
    // The command hands back no form, so it is looked for among all widgets by its type.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = dynamic_cast<TEditInsurPeriodicInvoice *>(w))
            opened = f;
    ASSERT_TRUE(opened) << messages.lastText().toStdString();
    // Put in the same list that openCompany uses, so this form is handled like those the fixture
    // opens itself.
    forms << opened;
    EXPECT_EQ(opened->ContractInfo().Contract_id, 3);
    EXPECT_EQ(opened->xContract->text(), QStringLiteral("Noor contract"));
    EXPECT_EQ(opened->Frame().screenKey, QStringLiteral("Edit_InsurPeriodic_Invoice"));

    ToolkitStart::run();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        // Each language starts from an empty day. Otherwise the second round would meet the first
        // round's lines for the same patient, and the amounts in the two pictures would differ.
        // Sessions and lines go before their invoices.
        run(QStringLiteral("Delete From Bills_C; Delete From Bills_b; Delete From Bills_a; Delete From Cust_ledger"));
        TEditInsurPeriodicInvoice *form = openPeriodic();
        ASSERT_TRUE(form);
        ASSERT_NO_FATAL_FAILURE(enterPeriodic(*form, Physio, 3));
        // One fixed size for both languages, so the pictures can be compared.
        form->resize(1150, 640);
        QApplication::processEvents();
        EXPECT_EQ(form->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(form->SessionsPanel->ServiceName->text(),
                  arabic ? QStringLiteral("علاج طبيعي") : QStringLiteral("Physiotherapy"));
        if (arabic) {
            const QList<quint32> glyphs =
                testsupport::rightToLeftGlyphs(form->SessionsPanel->ServiceName->text(), form->font());
            // An empty list would pass the next check without proving anything. Glyph 0 is the one
            // a font draws for a character it lacks, so finding it would mean that the Arabic name
            // shows as boxes.
            ASSERT_FALSE(glyphs.isEmpty());
            EXPECT_FALSE(glyphs.contains(0u));
        }
        EXPECT_TRUE(form->btnEditPatient->isEnabled());
        shots[arabic] = form->grab().toImage();
        EXPECT_TRUE(
            shots[arabic].save(testsupport::screenshotFolder()
                               + QStringLiteral("/Edit_InsurPeriodic_Invoice-%1.png").arg(arabic ? "ar" : "en")));
    }
    // Equal pictures would mean that the language switch had no visible effect on the form.
    EXPECT_NE(shots[0], shots[1]);
}

} // namespace
