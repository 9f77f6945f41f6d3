// The cash periodic editor and the follow-up list against the real server
// on loopback, driven offscreen: a line saved with its sessions one day
// apart, the one-session line completed in the editor, a planned session
// re-dated, a line deleted with its sessions only after the question and
// kept while a session is completed; in the follow-up list sessions
// completed until the line leaves, a course ended with the header and the
// ledger computed again, a company line without Cancel and Open Bill, the
// doctor's own list, the name filter with quotes and wildcards; screenshots
// of both windows in English and Arabic. Exact money read from the database.
#include "NormalInvoiceOnServer.h"

#include "client/billing/BillingCommands.h"
#include "client/billing/Edit_Normal_PeriodicProcs.h"
#include "client/billing/Edit_Normal_PeriodicProcsSessions.h"
#include "client/billing/Edit_Normal_PeriodicProcsRules.h"
#include "client/billing/FollowUp_PeriodicProcs.h"
#include "client/core/Form_Calendar.h"
#include "client/reports/Rep_457Rules.h"
#include "client/services/MoneyServiceClient.h"
#include "common/ClientDates.h"
#include "common/ScreenRegistry.h"
#include "domain/dates/RealDays.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEditButton.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbEdit.h"

#include <QImage>

namespace {

using namespace invoicetest;

// Each test makes an invoice through the editor or straight through the money service, works the
// two windows by their buttons, and then reads the rows back with SQL, so the windows and the
// stored data are checked against each other. Messages and opened commands are collected in shared
// lists (messages, calls) that keep growing through a test, so the helpers compare counts before
// and after a click and the tests clear the lists between steps. Helpers that use fatal assertions
// return nothing and must be called inside ASSERT_NO_FATAL_FAILURE, or the test would carry on
// after they fail.
class PeriodicProcs : public NormalInvoiceOnServer
{
protected:
    void SetUp() override
    {
        NormalInvoiceOnServer::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so the failure has to be
        // asked for here before anything is built on it.
        if (HasFatalFailure())
            return;
        // The command is replaced by a recorder: a click on Open Bill leaves its name and
        // arguments as one text in calls, which a test can compare, and opens no second editor.
        RegisterCommand(QStringLiteral("ShowEditNormalPeriodicProcs"), CommandTextProc([this](const QString &a) {
                            calls << QStringLiteral("ShowEditNormalPeriodicProcs ") + a;
                        }));
    }
    void TearDown() override
    {
        // A test may already have deleted its window; the QPointer is then null and deleting null
        // does nothing. The windows still alive go before the base fixture is torn down.
        for (const QPointer<TFollowUpPeriodicProcs> &f : followUps)
            delete f.data();
        NormalInvoiceOnServer::TearDown();
    }

    // Opens the stored invoice billId, or a new one when it is 0. Null means that Open refused;
    // callers assert on the pointer before they use it. The form is put in the list before Open,
    // so a refused one is recorded as well.
    TEditNormalPeriodicProcs *openEditor(int billId, int custId)
    {
        auto *form = new TEditNormalPeriodicProcs(billId, Doctor, Currency(custId));
        forms << form;
        if (!form->Open())
            return nullptr;
        form->show();
        // Only a new invoice needs its clinic filled in here; a stored one keeps the clinic it was
        // saved with.
        if (billId == 0)
            form->Header().FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(Clinic);
        return form;
    }
    // A new line of the service with `qty` sessions, saved.
    void addPeriodicLine(TEditNormalPeriodicProcs &form, int procId, int qty, Currency discount = Currency(-1))
    {
        {
            // The answer must be standing before PickService opens the modal picker, since that
            // call does not come back until the picker is closed. The inner block ends the
            // answer's life before the line is filled in, and the count proves that the picker
            // opened exactly once.
            ModalAnswer<TFormSelectService> picker(choose(procId));
            RunGuarded([&] {
                form.AddLine();
                form.PickService();
            });
            ASSERT_EQ(picker.count(), 1);
        }
        // The quantity can be typed only while the line is being inserted, so a line in another
        // state would make the steps below meaningless.
        ASSERT_EQ(form.Lines().State(), DataSetState::Insert);
        EXPECT_TRUE(form.G->Columns(ColQty).ReadOnly == false) << "typed while the line is inserted";
        form.Lines().FieldByName(QStringLiteral("Qty")).SetAsInteger(qty);
        // A negative discount, the default, leaves the field as the editor filled it, so a class
        // discount can apply. Zero is not negative and counts as a typed discount of nothing.
        if (discount >= Currency())
            form.Lines().FieldByName(QStringLiteral("Pat_disc")).SetAsCurrency(discount);
        // Counted from here, because a test may have collected messages earlier; only a message
        // raised by this save is a failure.
        const int before = messages.count();
        form.btnSave->click();
        ASSERT_EQ(messages.count(), before) << messages.lastText().toStdString();
        ASSERT_EQ(form.Lines().State(), DataSetState::Browse);
        EXPECT_EQ(form.Lines().FieldByName(QStringLiteral("Proc_id")).AsInteger(), procId)
            << "the posted line stays current";
    }
    // With 0 the list covers the lines of all doctors; the doctor's own list is opened by passing
    // a doctor. Null is returned when the window refuses to open.
    TFollowUpPeriodicProcs *openFollowUp(int doctorFlag = 0)
    {
        auto *form = new TFollowUpPeriodicProcs(doctorFlag);
        followUps << form;
        if (!form->Open())
            return nullptr;
        form->show();
        return form;
    }
    // A periodic cash invoice of the patient with one line saved through the money service.
    int periodicInvoice(int custId, int procId, int qty, Currency price, Currency discount, int doctor = Doctor,
                        int type = billing::CashBill)
    {
        // The request goes to the service without a window, so a test can have an invoice of
        // either type, of another doctor, or made before the user's rights are narrowed. A refused
        // save is reported as a non-fatal failure and the answer's number is still returned, so
        // callers that depend on it check it themselves.
        billing::InvoiceSaveRequest r;
        r.header.billType = type;
        r.header.billDate = TodayIntDate();
        // The invoice keeps the adjustment in force at this moment. Its session dates are later
        // read with this value and not with the one in force when they are read, which the
        // adjustment test depends on.
        r.header.iAdjust = SetupData.iHijriAdjust;
        r.header.doctorId = doctor;
        r.header.clinicId = Clinic;
        r.header.custId = custId;
        r.header.isPeriodic = true;
        if (type == billing::CompanyBill) {
            // Under contract 3, service B listed in its class, without a day
            // bear (no complement line).
            if (count(QStringLiteral("Contract_Classes")) == 0) {
                // Stored only while the table of contract classes is empty, so a second company
                // invoice in the same test does not insert the same contract rows again.
                storeContract(true);
                run(QStringLiteral("Update Contract_Classes Set Max_Day_Bear = -1 Where Contract_id = 3"));
                run(QStringLiteral("Insert Into Classes_Service_Info (Class_id, Contract_id, Group_id, Proc_id, "
                                   "Is_Excepted, Discount, Bear_Percent, Bear_Amount, Coverage) Values (4, 3, 2, 941, "
                                   "0, -1, -1, -1, -1)"));
            }
            r.header.contractId = 3;
            r.header.contractClassId = 4;
        }
        billing::LineChange c;
        c.line.procId = procId;
        c.line.qty = qty;
        c.line.unitPrice = price;
        // The discount argument counts for cash invoices only; a company line is sent with none,
        // whatever the caller passed.
        c.line.patDisc = type == billing::CashBill ? discount : Currency();
        c.line.vatRatio = Currency(15);
        r.lines = {c};
        const billing::InvoiceSaveAnswer a = SaveInvoice(r);
        EXPECT_TRUE(a.ok()) << a.message.toStdString();
        return a.billId;
    }
    // Counts the sessions of one invoice that meet a further SQL condition. The type is part of
    // the key because a cash and a company invoice can carry the same number; left out, it means
    // cash.
    int sessions(int billId, const QString &where, int type = 1) const
    {
        return count(QStringLiteral("Bills_C"),
                     QStringLiteral("Bill_type = %1 And Bill_id = %2 And %3").arg(type).arg(billId).arg(where));
    }
    // Completes the top session of the list. While completed sessions are hidden, the finished one
    // drops out and the next moves up, so four calls in a row complete four different sessions.
    // With completed sessions shown, the top row may be one already done, so it is then meant for
    // a course not yet begun.
    void completeFirstShown(TFollowUpPeriodicProcs &form)
    {
        ASSERT_FALSE(form.Sessions().IsEmpty());
        form.Sessions().First();
        const int before = messages.count();
        form.btnCompleteProc->click();
        ASSERT_EQ(messages.count(), before) << messages.lastText().toStdString();
    }

    QList<QPointer<TFollowUpPeriodicProcs>> followUps;
};

TEST_F(PeriodicProcs, TheEditorSavesALineWithItsSessionsAndCompletesAOneSessionLine)
{
    TEditNormalPeriodicProcs *form = openEditor(0, ClassPatient);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->btnCollectAll->isVisible());
    EXPECT_TRUE(form->G->isColumnHidden(ColDiscountPercent)) << "the discount is the line's own, typed";
    EXPECT_FALSE(form->G->isColumnHidden(ColDiscount));
    ASSERT_NO_FATAL_FAILURE(addPeriodicLine(*form, A, 3));
    const int bill = billIdOf(*form);
    ASSERT_GT(bill, 0);
    EXPECT_EQ(value(QStringLiteral("Select IsPeriodic From Bills_a Where Bill_id = %1").arg(bill)).toInt(), 1);
    // Three sessions of 100 make 300, and 10 % of that is 30. The discount follows the quantity
    // and is not that of a single session.
    EXPECT_EQ(headerMoney(bill, "Pat_disc"), Currency(30)) << "the class's 10 % of the three sessions";
    const QVector<int> planned = billing::PlannedSessionDates(TodayIntDate(), 3);
    // Row_id counts from 1 and the planned dates from 0, so session k is compared with planned[k -
    // 1].
    for (int k = 1; k <= 3; ++k) {
        const auto s = row(QStringLiteral("Select Bill_date, Doctor_id, Proc_id, Status, Date_Act From Bills_C Where "
                                          "Bill_type = 1 And Bill_id = %1 And Proc_Row_id = 1 And Row_id = %2")
                               .arg(bill)
                               .arg(k));
        EXPECT_EQ(s.value(0).toInt(), planned[k - 1]) << k;
        EXPECT_EQ(s.value(1).toInt(), Doctor);
        EXPECT_EQ(s.value(2).toInt(), A);
        EXPECT_EQ(s.value(3).toInt(), billing::SessionPlanned);
    }
    EXPECT_EQ(form->SessionsPanel->Sessions().RecordCount(), 3);
    EXPECT_EQ(form->SessionsPanel->ServiceName->text(), QStringLiteral("Service A"));
    EXPECT_FALSE(form->SessionsPanel->ShowPanel->isVisible())
        << "a course of three is completed from the follow-up list";
    // The cursor stays on session 3 from here on, and this is the session that the calendar steps
    // below move.
    form->SessionsPanel->Sessions().Last();
    EXPECT_EQ(form->SessionsPanel->Sessions().FieldByName(QStringLiteral("StatusName")).AsString(),
              QStringLiteral("Active"));
    EXPECT_EQ(form->SessionsPanel->Sessions().FieldByName(QStringLiteral("Showed_date")).AsString(),
              IntDateToSlashText(planned[2]));

    // A saved line is not typed into; the Completed button is only for one session.
    form->SessionsPanel->btnCompleteProc->click();
    // click() takes no notice of visibility, so the button is pressed although its panel is
    // hidden. A course of three must still have no completed session afterwards.
    EXPECT_EQ(sessions(bill, QStringLiteral("Status = 2")), 0);
    EXPECT_TRUE(form->G->Columns(ColQty).ReadOnly);

    // A planned session moves with the calendar; the calendar's Escape changes nothing.
    const int moved = billing::NextSessionDay(planned[2]);
    {
        // The calendar answers with the day after the last planned one, a day that no session of
        // the line holds yet, so the stored date shows that the move took place.
        ModalAnswer<TTFormCalendar> calendar([&](TTFormCalendar &c) {
            c.setCurrentDate(moved);
            c.accept();
        });
        form->SessionsPanel->G2->SetSelectedIndex(1);
        RunGuarded([&] { form->SessionsPanel->RedateSession(); });
        EXPECT_EQ(calendar.count(), 1);
    }
    EXPECT_EQ(
        value(QStringLiteral("Select Bill_date From Bills_C Where Bill_id = %1 And Row_id = 3").arg(bill)).toInt(),
        moved);
    {
        // This time the calendar is left without a choice. The row must still hold the date from
        // the first move, so it is compared with moved and not with planned[2].
        ModalAnswer<TTFormCalendar> calendar([](TTFormCalendar &c) { c.reject(); });
        RunGuarded([&] { form->SessionsPanel->RedateSession(); });
    }
    EXPECT_EQ(
        value(QStringLiteral("Select Bill_date From Bills_C Where Bill_id = %1 And Row_id = 3").arg(bill)).toInt(),
        moved);

    // A one-session line: Completed until its session is.
    ASSERT_NO_FATAL_FAILURE(addPeriodicLine(*form, B, 1));
    EXPECT_TRUE(form->SessionsPanel->ShowPanel->isVisible());
    form->SessionsPanel->btnCompleteProc->click();
    ASSERT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // Completing the only session must change three places together: the line's counter becomes 1,
    // the line is marked completed, and the session row gets Status 2 with today as the day it was
    // done.
    const auto line = row(QStringLiteral("Select Completed_Num, IsCompleted From Bills_b Where Bill_id = %1 And "
                                         "Proc_id = %2")
                              .arg(bill)
                              .arg(B));
    EXPECT_EQ(line.value(0).toInt(), 1);
    EXPECT_TRUE(line.value(1).toBool());
    EXPECT_EQ(sessions(bill, QStringLiteral("Proc_Row_id = 2 And Status = 2 And Date_Act = %1").arg(TodayIntDate())),
              1);
    // The data is shown afresh after completion, and the cursor must still be on B; the delete
    // below relies on B being the current line.
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Proc_id")).AsInteger(), B);
    EXPECT_FALSE(form->SessionsPanel->ShowPanel->isVisible());
    EXPECT_EQ(form->SessionsPanel->Sessions().FieldByName(QStringLiteral("StatusName")).AsString(),
              QStringLiteral("Completed"));

    // Delete: the completed line stays without a word; the other asks first (No by default).
    form->btnDelete->click();
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_id = %1").arg(bill)), 2);
    goTo(*form, A);
    form->btnDelete->click();
    // No answer was queued, so the question takes its default, No, and the three sessions stay. An
    // answer has to be queued before the click that asks, as is done for the second try.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("All procedures will be deleted.")))
        << messages.lastText().toStdString();
    EXPECT_EQ(messages.last().defaultButton, MessageButton::No);
    EXPECT_EQ(sessions(bill, QStringLiteral("Proc_Row_id = 1")), 3);
    messages.queueAnswer(MessageButton::Yes);
    form->btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_id = %1").arg(bill)), 1);
    EXPECT_EQ(sessions(bill, QStringLiteral("Proc_Row_id = 1")), 0) << "the line took its sessions";
    // Only the line of B is left, so the header's discount falls from 30 to zero; it is computed
    // again from the remaining lines.
    EXPECT_EQ(headerMoney(bill, "Pat_disc"), Currency()) << "B carries no class discount";
}

// A clinic working in Hijri changes its adjustment during the day: the
// periodic invoice was made under the morning's adjustment, then a
// workstation logged in after the change adds a line and moves session 2 of
// the first line to today. Every session stands on the real day it was given
// (the invoice's adjustment reads them all): the new line's from today, the
// moved one today, each shown "Active" on today's date in the editor and the
// follow-up list, in the order of their days, and report 457 for today lists
// the three of today. Switches 0 to 1, 0 to -1 and 1 to -1 (two days apart).
TEST_F(PeriodicProcs, SessionsPlannedOrMovedAfterAnAdjustmentChangeStandOnTheirRealDays)
{
    const struct
    {
        int before, after;
    } switches[] = {{0, 1}, {0, -1}, {1, -1}};
    // Puts the calendar settings in two places, the Settings table and the client's SetupData, as
    // a login after the change would find them. Changing only one would leave the client and the
    // database reading Hijri dates under different adjustments.
    const auto workUnder = [&](int adjust) {
        run(QStringLiteral("Delete From Settings Where Setting_id In (146, 147)"));
        run(QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                           "(146, 'UseHijri', 'True', 0, 0), (147, 'iHijriAdjust', '%1', 0, 0)")
                .arg(adjust));
        SetupData.UseHijri = true;
        SetupData.iHijriAdjust = adjust;
    };
    // Real days are compared as distances from this Julian day number, so the expected texts are
    // the same on whatever day the test runs.
    const long long today = QDate::currentDate().toJulianDay();
    for (const auto &change : switches) {
        SCOPED_TRACE(QStringLiteral("%1 to %2").arg(change.before).arg(change.after).toStdString());
        run(QStringLiteral("Delete From Bills_C; Delete From Bills_b; Delete From Bills_a"));
        workUnder(change.before);
        // Three sessions on days 0, 1 and 2 from today, stored under the first adjustment. All
        // that follows is done under the second, while the invoice keeps the first.
        const int bill = periodicInvoice(PlainPatient, A, 3, Currency(100), Currency());
        ASSERT_GT(bill, 0);
        workUnder(change.after);
        TEditNormalPeriodicProcs *editor = openEditor(bill, PlainPatient);
        ASSERT_TRUE(editor);
        ASSERT_NO_FATAL_FAILURE(addPeriodicLine(*editor, B, 2));
        goTo(*editor, A);
        {
            // The calendar gives today's number under the new adjustment, but the row belongs to
            // an invoice with the old one. Stored unchanged, that number would name a different
            // real day.
            ModalAnswer<TTFormCalendar> calendar([](TTFormCalendar &c) {
                c.setCurrentDate(TodayIntDate());
                c.accept();
            });
            editor->SessionsPanel->G2->SetSelectedIndex(1);
            // Session 2 must be current before the call, since the calendar's date goes to the
            // current session.
            ASSERT_TRUE(editor->SessionsPanel->Sessions().Locate(QStringLiteral("Row_id"), 2));
            RunGuarded([&] { editor->SessionsPanel->RedateSession(); });
            ASSERT_EQ(calendar.count(), 1);
        }
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();

        // Line, session: its real day, as the invoice's adjustment reads it.
        QStringList days;
        for (const auto &r : db->execute(QStringLiteral("Select c.Proc_Row_id, c.Row_id, c.Bill_date, a.iAdjust From "
                                                        "Bills_C c Join Bills_a a On a.Bill_type = c.Bill_type And "
                                                        "a.Bill_id = c.Bill_id Order By c.Proc_Row_id, c.Row_id"))
                                 .rows)
            days << QStringLiteral("%1.%2:%3")
                        .arg(r.value(0).toInt())
                        .arg(r.value(1).toInt())
                        .arg(days::RealDay(r.value(2).toInt(), r.value(3).toInt()) - today);
        EXPECT_EQ(days.join(u' ').toStdString(), "1.1:0 1.2:0 1.3:2 2.1:0 2.2:1");

        // The editor and the follow-up list: today's sessions first, "Active" on today's date.
        const auto shown = [](ClientDataSet &sessions) {
            // The walk leaves the dataset at its end, so the checks after it place the cursor
            // again with First or Last.
            QStringList out;
            for (sessions.First(); !sessions.Eof(); sessions.Next())
                out << sessions.FieldByName(QStringLiteral("Showed_date")).AsString() + u' '
                           + sessions.FieldByName(QStringLiteral("StatusName")).AsString();
            return out.join(QStringLiteral(", "));
        };
        const QString todayShown = IntDateToSlashText(TodayIntDate());
        goTo(*editor, B);
        EXPECT_EQ(shown(editor->SessionsPanel->Sessions()).toStdString(),
                  QStringLiteral("%1 Active, %2 Active")
                      .arg(todayShown, IntDateToSlashText(billing::NextSessionDay(TodayIntDate())))
                      .toStdString());
        TFollowUpPeriodicProcs *followUp = openFollowUp();
        ASSERT_TRUE(followUp);
        ASSERT_TRUE(followUp->Lines().Locate(QStringLiteral("Proc_id"), A));
        // An empty date, a space and the status give " Active" for each session, which is why the
        // joined text starts with a space and has two after each comma.
        EXPECT_EQ(shown(followUp->Sessions()).toStdString(), " Active,  Active,  Active")
            << "planned sessions show no date of doing";
        // Sessions 1 and 2 both stand on today, so only the day of the first row is checked and
        // not its number. The last row is certain: session 3 alone lies two days ahead.
        followUp->Sessions().First();
        EXPECT_EQ(days::RealDay(followUp->Sessions().FieldByName(QStringLiteral("Bill_date")).AsInteger(),
                                followUp->Sessions().FieldByName(QStringLiteral("BillAdjust")).AsInteger()),
                  today);
        followUp->Sessions().Last();
        EXPECT_EQ(followUp->Sessions().FieldByName(QStringLiteral("Row_id")).AsInteger(), 3) << "the latest day last";

        // Report 457 of today, read under today's adjustment.
        QStringList listed;
        // Columns 14 and 15 are read as line and session. Of the five sessions the three at
        // distance 0 are expected: 1.1, the moved 1.2, and 2.1. The texts are sorted first, so the
        // report's own order plays no part.
        for (const auto &r : db->execute(Rep457::Sql({TodayIntDate(), TodayIntDate()}, QString())).rows)
            listed << QStringLiteral("%1.%2").arg(r.value(14).toInt()).arg(r.value(15).toInt());
        listed.sort();
        EXPECT_EQ(listed.join(u' ').toStdString(), "1.1 1.2 2.1");
        delete followUp;
        delete editor;
    }
}

TEST_F(PeriodicProcs, TheRightsOfThePeriodicEditor)
{
    // Made before the rights are narrowed, and through the service, so the invoice and its one
    // line exist whatever the user may do in the editor.
    const int bill = periodicInvoice(PlainPatient, B, 2, Currency(35), Currency());
    TzSecUsersFormPreviliges p;
    p.ScreenKey = QStringLiteral("Edit_Normal_PeriodicProcs");
    p.CanOperate = p.CanAdd = true; // no Edit: lines are refused
    UserPrivileges = {p};
    TEditNormalPeriodicProcs *form = openEditor(bill, PlainPatient);
    ASSERT_TRUE(form);
    {
        ModalAnswer<TFormSelectService> picker(choose(A));
        RunGuarded([&] {
            form->AddLine();
            form->PickService();
        });
    }
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    // The message alone would not prove the refusal; the count shows that no second line reached
    // the database.
    EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_id = %1").arg(bill)), 1);
}

// Amounts are kept as text and turned into exact money when compared. The ledger amount is the
// change that ending the course makes to the patient's net, not the balance after it.
struct CourseCase
{
    const char *what;
    int patient;
    bool tax;
    int discount; // typed on the line; -1 for the class's
    const char *totalBefore, *total, *patDisc, *vat, *ledger;
};

TEST_F(PeriodicProcs, TheFollowUpCompletesSessionsAndEndsACourseWithItsHeaderAndLedger)
{
    // Ten sessions at 100, ended after four. First case: 1000 plus 150 VAT less 100 discount is
    // 1050 owed; afterwards 400 plus 60 less 40 is 420, a change of -630. Second case: the typed
    // 200 shrinks to 4/10 of itself, 80, so 800 owed becomes 320, a change of -480.
    const CourseCase cases[] = {
        {"class of 10 % with VAT 15 % before deduction", ClassPatient, true, -1, "1150", "460", "40", "60", "-630"},
        {"a typed discount without class, no VAT", PlainPatient, false, 200, "1000", "400", "80", "0", "-480"},
    };
    for (const CourseCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases start from empty tables and zero balances, so the second case's amounts hold
        // nothing of the first.
        run(QStringLiteral("Delete From Bills_C; Delete From Bills_b; Delete From Bills_a; Delete From Cust_ledger; "
                           "Update Customers Set Debits = 0, Credits = 0; Update Settings Set Setting_value = '0' "
                           "Where Setting_id = 156"));
        SetupData.RoundingNormalInvoice = 0;
        SetupData.UseTax = c.tax;
        run(QStringLiteral("Update Settings Set Setting_value = '%1' Where Setting_id = 269")
                .arg(c.tax ? QStringLiteral("True") : QStringLiteral("False")));
        TEditNormalPeriodicProcs *editor = openEditor(0, c.patient);
        ASSERT_TRUE(editor);
        ASSERT_NO_FATAL_FAILURE(addPeriodicLine(*editor, A, 10, c.discount < 0 ? Currency(-1) : Currency(c.discount)));
        const int bill = billIdOf(*editor);
        EXPECT_EQ(headerMoney(bill, "Total_Cost"), money(c.totalBefore));
        // Taken after the save and before the course is ended, so the later comparison isolates
        // what ending it changes.
        const Currency netBefore = patientLedger(c.patient).first;

        TFollowUpPeriodicProcs *form = openFollowUp();
        ASSERT_TRUE(form);
        ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Bill_id"), bill));
        EXPECT_TRUE(form->btnCancelRemainProcs->isEnabled());
        EXPECT_EQ(form->Sessions().RecordCount(), 10);
        for (int k = 0; k < 4; ++k)
            ASSERT_NO_FATAL_FAILURE(completeFirstShown(*form));
        // The line is looked up again after the completions, so the counter is read from this
        // invoice's row wherever the cursor stands.
        ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Bill_id"), bill));
        EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Completed_Num")).AsInteger(), 4);
        EXPECT_EQ(form->Sessions().RecordCount(), 6) << "completed sessions are hidden";
        form->cbShowCompleted->click();
        EXPECT_EQ(form->Sessions().RecordCount(), 10);
        form->Sessions().First();
        EXPECT_EQ(form->Sessions().FieldByName(QStringLiteral("Showed_date")).AsString(),
                  IntDateToSlashText(TodayIntDate()));

        // Cancel asks first, No by default.
        form->btnCancelRemainProcs->click();
        // The unanswered question counts as No, so no session may have been ended yet.
        EXPECT_EQ(sessions(bill, QStringLiteral("Status = 1")), 0);
        messages.queueAnswer(MessageButton::Yes);
        form->btnCancelRemainProcs->click();
        // Two questions and nothing else: any error or notice from ending the course would raise
        // this count.
        EXPECT_EQ(messages.count(), 2) << messages.lastText().toStdString();
        // The six remaining sessions are not removed but stay as rows with Status 1, beside the
        // four completed ones. The line's quantity comes down from 10 to 4 to match.
        EXPECT_EQ(sessions(bill, QStringLiteral("Status = 1")), 6);
        EXPECT_EQ(sessions(bill, QStringLiteral("Status = 2")), 4);
        const auto line = row(QStringLiteral("Select Qty, Completed_Num, Pat_disc, IsCompleted From Bills_b Where "
                                             "Bill_id = %1")
                                  .arg(bill));
        EXPECT_EQ(line.value(0).toInt(), 4);
        EXPECT_EQ(line.value(1).toInt(), 4);
        EXPECT_EQ(moneyOf(line.value(2)), money(c.patDisc));
        EXPECT_TRUE(line.value(3).toBool());
        EXPECT_EQ(headerMoney(bill, "Total_Cost"), money(c.total));
        EXPECT_EQ(headerMoney(bill, "Pat_disc"), money(c.patDisc));
        EXPECT_EQ(headerMoney(bill, "VAT_B"), money(c.vat));
        EXPECT_EQ(patientLedger(c.patient).first, netBefore + money(c.ledger));
        EXPECT_FALSE(form->Lines().Locate(QStringLiteral("Bill_id"), bill)) << "an ended course leaves the list";
        // The next case again expects exactly two messages.
        messages.clear();
    }
}

TEST_F(PeriodicProcs, TheLastSessionTakesTheLineOffTheListAndEachInvoiceKeepsItsSessions)
{
    const int cash = periodicInvoice(PlainPatient, B, 3, Currency(35), Currency());
    const int company = periodicInvoice(PlainPatient, B, 3, Currency(35), Currency(), Doctor, billing::CompanyBill);
    // The rest of the test needs two invoices that share a number and differ only in type; with
    // different numbers, a mix-up between them could not show.
    ASSERT_EQ(cash, company);
    TFollowUpPeriodicProcs *form = openFollowUp();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Lines().RecordCount(), 2);
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Bill_type"), 2));
    EXPECT_FALSE(form->btnCancelRemainProcs->isEnabled()) << "a company line";
    EXPECT_FALSE(form->btnOpenBill->isEnabled());
    EXPECT_EQ(form->Sessions().RecordCount(), 3);
    ASSERT_NO_FATAL_FAILURE(completeFirstShown(*form));
    EXPECT_EQ(sessions(company, QStringLiteral("Status = 2"), 2), 1);
    EXPECT_EQ(sessions(cash, QStringLiteral("Status = 2"), 1), 0) << "the cash invoice of the same number";
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Bill_type"), 1));
    EXPECT_TRUE(form->btnOpenBill->isEnabled());
    form->btnOpenBill->click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("ShowEditNormalPeriodicProcs %1|0|%2").arg(cash).arg(PlainPatient)});
    calls.clear();
    // Two of the three cash sessions are done here and the line must stay. The third completes the
    // course and takes the line away, while the company line, with one of three done, remains.
    for (int k = 0; k < 2; ++k)
        ASSERT_NO_FATAL_FAILURE(completeFirstShown(*form));
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Bill_type"), 1));
    EXPECT_EQ(form->Lines().FieldByName(QStringLiteral("Completed_Num")).AsInteger(), 2) << "stays, showing 2";
    ASSERT_NO_FATAL_FAILURE(completeFirstShown(*form));
    EXPECT_EQ(form->Lines().RecordCount(), 1) << "the cash line left the list";
    EXPECT_FALSE(form->Lines().Locate(QStringLiteral("Bill_type"), 1));

    // Open Bill and Collect go by name with the line's invoice.
    ASSERT_TRUE(form->Lines().Locate(QStringLiteral("Bill_type"), 2));
    // The arguments begin with the type, 2, and then the invoice number, so the voucher is for the
    // company invoice and not for the cash one with the same number.
    form->btnCollect->click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("ShowVoucherCollect 2|%1|0|").arg(company)});
}

TEST_F(PeriodicProcs, TheDoctorsListAndTheNameFilter)
{
    // One name holds a quote and the other a per cent sign, the two characters that would change
    // the query if they were not taken literally.
    ASSERT_NO_FATAL_FAILURE(store({
        "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, National_id, Class_id, Card_id, "
        "Debits, Credits, Is_active) Values (1004, 1, 13, 'أوبراين', 'O''Brien', 2, 0, '', 0, 0, 1), "
        "(1005, 1, 14, 'أوزن', 'O%Brien', 2, 0, '', 0, 0, 1)",
        "Insert Into Doctors (Doctor_id, Name_a, Name_e, Return_days) Values (5, 'د. هدى', 'Dr Huda', 0)",
    }));
    const int obrien = periodicInvoice(1004, B, 2, Currency(35), Currency());
    const int other = periodicInvoice(1005, B, 2, Currency(35), Currency(), 5);
    TFollowUpPeriodicProcs *all = openFollowUp();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Lines().RecordCount(), 2);

    // The user is tied to the doctor before the second window opens. The invoice of doctor 5 must
    // then be missing from that list, while the first window, opened for all doctors, shows both.
    CurrentUser.Doctor_id = Doctor;
    TFollowUpPeriodicProcs *mine = openFollowUp(Doctor);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->Lines().RecordCount(), 1);
    EXPECT_EQ(mine->Lines().FieldByName(QStringLiteral("Bill_id")).AsInteger(), obrien);
    EXPECT_EQ(mine->Lines().FieldByName(QStringLiteral("DoctorNameE")).AsString(), QStringLiteral("Dr Salem"));

    struct Case
    {
        const char *typed;
        QList<int> found;
    };
    // The typed text is the beginning of a name. "O" finds both, "O%" only the name with a real
    // per cent sign, and "%" none, because no name begins with one; as a wildcard it would have
    // found both.
    const Case cases[] = {{"O'Brien", {obrien}}, {"O'", {obrien}}, {"O%", {other}}, {"%", {}}, {"O", {obrien, other}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        all->Cust_name->setText(QString::fromUtf8(c.typed));
        all->btnFind->click();
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        QList<int> found;
        for (all->Lines().First(); !all->Lines().Eof(); all->Lines().Next())
            found << all->Lines().FieldByName(QStringLiteral("Bill_id")).AsInteger();
        EXPECT_EQ(found, c.found);
    }
    // A picked patient and a bill number; Clear lists every line again.
    all->Cust_name->clear();
    // The typed name was cleared just before, so the picked patient is the only filter in this
    // search.
    all->SetPickedPatient(1005, QStringLiteral("O%Brien"));
    all->btnFind->click();
    EXPECT_EQ(all->Lines().RecordCount(), 1);
    all->btnEmpty->click();
    all->BillID->setText(QString::number(other));
    all->btnFind->click();
    EXPECT_EQ(all->Lines().RecordCount(), 1);
    // Find is not pressed after this, so the two lines counted next show that Clear itself lists
    // again.
    all->btnEmpty->click();
    EXPECT_EQ(all->Lines().RecordCount(), 2);
}

TEST_F(PeriodicProcs, TheOpenProceduresAreRegisteredAndBothWindowsInEnglishAndArabic)
{
    ScreenRegistryScope screens;
    RegisterBillingCommands();
    for (const char *name :
         {"ShowEditNormalPeriodicProcs", "ShowFollowUpPeriodicProcs", "ShowFollowUpPeriodicProcsForDoctor"})
        EXPECT_TRUE(CommandRegistered(QString::fromLatin1(name))) << name;

    ToolkitStart::run();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        // The direction belongs to the whole application and is set before the windows are
        // created, so each pass builds its windows in its own language.
        Vel::SetAppRightToLeft(arabic);
        run(QStringLiteral("Delete From Bills_C; Delete From Bills_b; Delete From Bills_a"));
        TEditNormalPeriodicProcs *editor = openEditor(0, ClassPatient);
        ASSERT_TRUE(editor);
        ASSERT_NO_FATAL_FAILURE(addPeriodicLine(*editor, A, 5));
        editor->resize(1150, 640);
        // Lets the resize and layout take effect, so the picture shows the window at its new size.
        QApplication::processEvents();
        EXPECT_EQ(editor->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(editor->SessionsPanel->ServiceName->text(),
                  arabic ? QStringLiteral("خدمة أ") : QStringLiteral("Service A"));
        EXPECT_TRUE(editor->grab().toImage().save(
            testsupport::screenshotFolder()
            + QStringLiteral("/Edit_Normal_PeriodicProcs-%1.png").arg(arabic ? "ar" : "en")));

        TFollowUpPeriodicProcs *form = openFollowUp();
        ASSERT_TRUE(form);
        // Turned on before the completion, so the finished session stays in the list, where its
        // status text is checked and appears in the picture.
        form->cbShowCompleted->setChecked(true);
        ASSERT_NO_FATAL_FAILURE(completeFirstShown(*form));
        form->resize(1100, 640);
        QApplication::processEvents();
        EXPECT_EQ(form->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        form->Sessions().First();
        EXPECT_EQ(form->Sessions().FieldByName(QStringLiteral("StatusName")).AsString(),
                  arabic ? QStringLiteral("تمت") : QStringLiteral("Completed"));
        if (arabic) {
            // Glyph 0 is the font's mark for a character it lacks, so its absence means that the
            // Arabic name can really be drawn. The check for an empty list comes first, because an
            // empty list would pass without proving anything.
            const QList<quint32> glyphs = testsupport::rightToLeftGlyphs(form->ServiceName->text(), form->font());
            ASSERT_FALSE(glyphs.isEmpty());
            EXPECT_FALSE(glyphs.contains(0u));
        }
        EXPECT_TRUE(
            form->grab().toImage().save(testsupport::screenshotFolder()
                                        + QStringLiteral("/FollowUp_PeriodicProcs-%1.png").arg(arabic ? "ar" : "en")));
    }
}

} // namespace
