// The doctors screen against the real server on loopback: numbering a new
// doctor past the numbers invoices keep, the return days' range, a used
// doctor kept read-only, a doctor that reservations or other rows name kept
// from deletion in either language, a renumbered doctor keeping his duty, shift numbers,
// a holiday, Repeat, Copy to Doc (malformed text and unknown numbers
// included), a statement failing inside Repeat, the rights of the duty
// operations, the doctors picker, and Duty times' Add taking what is typed
// next.
#include "client/MasterListsOnServer.h"
#include "client/WorkArea.h"

#include "client/patients/List_Doctors.h"
#include "client/patients/Select_Doc.h"
#include "platform/dataset/Field.h"
#include "support/UserInput.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelTabSheet.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/core/VelLanguage.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

// Each test writes its rows straight into the server's tables with addDoctors, addDuty or plain
// SQL, opens a TListDoctors through open(), works its buttons and datasets, and then reads the
// tables again through duty(), count() or value(). Rows go in before the screen opens, so that
// opening reads them. What the screen tells or asks the user lands in the shared messages object,
// and an answer has to be queued there before the click that asks, because the click runs the
// whole operation. Many tests check both the tables and the screen's datasets, since a save can be
// right in one and stale in the other.
class Doctors : public MasterListsOnServer
{
protected:
    // The number stands in both names, so doctor 3 is "Dr 3" in English; every %1 in the text is
    // replaced by the one arg call.
    void addDoctors(std::initializer_list<int> ids)
    {
        // Return_days is 7 for each of them; tests that need other values write them through the
        // screen.
        for (int id : ids)
            run(QStringLiteral("Insert Into Doctors (Doctor_id, Name_a, Name_e, Return_days) "
                               "Values (%1, 'د%1', 'Dr %1', 7)")
                    .arg(id));
    }
    // Times are whole numbers read as hours and minutes, and the end is start + 300, three hours
    // later: 900 gives 1200 and 1400 gives 1700. Nothing wraps at midnight, so a start should stay
    // early enough for the sum to be a time.
    void addDuty(int doctor, int day, int clinic, int shift, int start = 900)
    {
        run(QStringLiteral("Insert Into DoctorDuty (Doctor_id, Day_id, Clinic_id, Shift_id, Time_start, Time_end, "
                           "Time_slot, IsHoliday) Values (%1, %2, %3, %4, %5, %6, 15, 0)")
                .arg(doctor)
                .arg(day)
                .arg(clinic)
                .arg(shift)
                .arg(start)
                .arg(start + 300));
    }
    // Gives the doctor's duty as the table holds it, not as the screen shows it, one text per row:
    // day/clinic/shift/start/holiday, so "1/2/5/830/0" is day 1, clinic 2, shift 5, 8:30, no
    // holiday. The fixed order lets tests compare whole lists; the end time and the slot are left
    // out and need a query of their own.
    QStringList duty(int doctor)
    {
        QStringList rows;
        const sql::SqlResult r = db->execute(
            QStringLiteral(
                "Select Day_id, Clinic_id, Shift_id, Time_start, IsHoliday From DoctorDuty Where Doctor_id = ? "
                "Order By Day_id, Clinic_id, Shift_id"),
            {doctor});
        for (const auto &row : r.rows)
            rows << QStringLiteral("%1/%2/%3/%4/%5")
                        .arg(row[0].toInt())
                        .arg(row[1].toInt())
                        .arg(row[2].toInt())
                        .arg(row[3].toInt())
                        .arg(row[4].toInt());
        return rows;
    }
    // A failed opening is reported with EXPECT, since ASSERT cannot be used in a function that
    // returns a value; the caller gets the screen either way and owns it.
    std::unique_ptr<TListDoctors> open()
    {
        auto screen = std::make_unique<TListDoctors>();
        EXPECT_TRUE(screen->OpenScreen());
        return screen;
    }
    // The ASSERT leaves this method only, so a doctor not found marks the test as failed while the
    // test itself runs on.
    void choose(TListDoctors &s, int doctor) { ASSERT_TRUE(s.Doctors().Locate(QStringLiteral("Doctor_id"), doctor)); }
};

TEST_F(Doctors, ANewDoctorIsNumberedPastTheNumbersInvoicesKeep)
{
    addDoctors({12});
    // Invoices name 13 and 14, which have no row in Doctors. The next number must pass both
    // sources: the highest doctor is 12, the highest on an invoice 14, so the new one is 15.
    run("Insert Into Bills_a (Bill_type, Bill_id, Doctor_id) Values (1, 1, 13);"
        "Insert Into Bills_a (Bill_type, Bill_id, Doctor_id) Values (1, 2, 14)");
    auto s = open();
    s->btnAdd->click();
    // Add only starts the row and fills its defaults, 7 return days and active; the number is
    // checked after the save.
    ASSERT_EQ(s->Doctors().State(), DataSetState::Insert);
    EXPECT_EQ(s->Doctors().FieldByName(QStringLiteral("Return_days")).AsInteger(), 7);
    EXPECT_TRUE(s->Doctors().FieldByName(QStringLiteral("Is_active")).AsBoolean());
    s->Doctors().FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Dr Salem"));
    s->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(s->Doctors().FieldByName(QStringLiteral("Doctor_id")).AsInteger(), 15);
    // Only the English name was entered, and the save fills the blank Arabic name from it.
    EXPECT_EQ(value("Select Name_a From Doctors Where Doctor_id = 15").toString(), QStringLiteral("Dr Salem"));
    EXPECT_FALSE(value("Select Has_res From Doctors Where Doctor_id = 15").toBool());
}

TEST_F(Doctors, ReturnDaysAreSavedWithinAYear)
{
    addDoctors({1});
    auto s = open();
    // Pairs of the value typed and the value saved: 0 is raised to 1, 400 is lowered to 365, and
    // 14 lies inside the range and stays.
    const int cases[][2] = {{0, 1}, {400, 365}, {14, 14}};
    for (const auto &c : cases) {
        s->Doctors().Edit();
        s->Doctors().FieldByName(QStringLiteral("Return_days")).SetAsInteger(c[0]);
        s->btnSave->click();
        EXPECT_EQ(value("Select Return_days From Doctors Where Doctor_id = 1").toInt(), c[1]) << c[0];
        // The screen's own row must show the corrected value too, not the one typed.
        EXPECT_EQ(s->Doctors().FieldByName(QStringLiteral("Return_days")).AsInteger(), c[1]);
    }
}

TEST_F(Doctors, BothNamesBlankAreRefused)
{
    auto s = open(); // no doctor yet: a new one is started at once
    ASSERT_EQ(s->Doctors().State(), DataSetState::Insert);
    s->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please enter Arabic or English name."));
    EXPECT_EQ(count("Doctors"), 0);
}

TEST_F(Doctors, ADoctorWithAVoucherKeepsHisNumberAndNamesAndStays)
{
    addDoctors({1, 2});
    // The voucher names doctor 2 alone; doctor 1 is there to show the difference.
    run("Insert Into Vouchers (Trans_type, Trans_id, Doctor_id) Values (0, 1, 2)");
    auto s = open();
    choose(*s, 2);
    EXPECT_TRUE(s->DoctorIsUsed());
    EXPECT_TRUE(s->xDoctor_id->isReadOnly());
    EXPECT_TRUE(s->xName_e->isReadOnly());
    EXPECT_FALSE(s->btnDelete->isEnabled());
    // The lock follows the current row: moving to an unused doctor must open the fields and the
    // delete button again.
    choose(*s, 1);
    EXPECT_FALSE(s->xName_e->isReadOnly());
    EXPECT_TRUE(s->btnDelete->isEnabled());
}

TEST_F(Doctors, ADoctorOtherRowsNameIsNotDeletedAndNothingIsAsked)
{
    addDoctors({4});
    // His own duty does not count as a row that holds him back; it is here to prove that a refused
    // deletion leaves it in place.
    addDuty(4, 1, 1, 1);
    // One row for each table that can name him, XRays doing so through Rad_Doctor_Id. They are
    // tried one at a time, so each has to cause the refusal by itself.
    const char *rows[] = {
        "Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time) Values (1, 1, 4, 20250312, 1100)",
        "Insert Into Wait_List (WaitingId, Doctor_id) Values (1, 4)",
        "Insert Into XRays (Trans_Id, Rad_Doctor_Id) Values (1, 4)",
    };
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        for (const char *row : rows) {
            SCOPED_TRACE(row);
            run(QString::fromLatin1(row));
            // A new screen for every round, opened after the language is set and the naming row is
            // written.
            auto s = open();
            choose(*s, 4);
            s->show();
            messages.clear();
            QTest::mouseClick(s->btnDelete, Qt::LeftButton);
            // No answer is queued here: the check for naming rows must come before the question
            // about his duty, so exactly one message appears.
            ASSERT_EQ(messages.count(), 1) << "the refusal alone, no question";
            EXPECT_EQ(messages.lastText(),
                      arabic ? QStringLiteral("لا يمكن حذف السجل لارتباطه ببيانات أخرى.")
                             : QStringLiteral("Can't delete record because it appears in another related data."));
            EXPECT_EQ(count("Doctors", "Doctor_id = 4"), 1);
            EXPECT_EQ(count("DoctorDuty", "Doctor_id = 4"), 1);
            // Clears the naming row before the next round; otherwise a later table could pass on
            // the strength of an earlier one.
            run(QStringLiteral("Delete From Reservations; Delete From Wait_List; Delete From XRays"));
        }
    }
    // The direction is set for the whole application, so it is put back before the part that
    // expects English texts.
    Vel::SetAppRightToLeft(false);
    // Nothing names him any more: asked, he goes with his duty.
    auto s = open();
    choose(*s, 4);
    messages.clear();
    s->show();
    messages.queueAnswer(MessageButton::Yes);
    QTest::mouseClick(s->btnDelete, Qt::LeftButton);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("All doctor duty days will be deleted.")));
    EXPECT_EQ(count("Doctors", "Doctor_id = 4"), 0);
    EXPECT_EQ(count("DoctorDuty", "Doctor_id = 4"), 0);
}

TEST_F(Doctors, ARenumberedDoctorKeepsHisDutyAndADeletedOneTakesItAlong)
{
    addDoctors({3});
    addDuty(3, 1, 1, 1);
    addDuty(3, 4, 2, 1);
    auto s = open();
    choose(*s, 3);
    s->Doctors().Edit();
    // The key itself is changed, from 3 to 30, so the save has to carry the duty rows over to the
    // new number or they would be left with a doctor who no longer exists.
    s->Doctors().FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(30);
    s->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(duty(30), (QStringList{"1/1/1/900/0", "4/2/1/900/0"}));
    EXPECT_EQ(duty(3), QStringList());
    // He has two duty rows, on days 1 and 4, but the Duty dataset holds the chosen day's rows
    // only, hence 1.
    EXPECT_EQ(s->Duty().RecordCount(), 1) << "Saturday's duty under the new number";

    // The second half deletes him under his new number; both tables end empty, so no duty stays
    // behind under 3 or 30.
    messages.queueAnswer(MessageButton::Yes);
    s->btnDelete->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("All doctor duty days will be deleted.")));
    EXPECT_EQ(count("Doctors"), 0);
    EXPECT_EQ(count("DoctorDuty"), 0);
}

TEST_F(Doctors, ADoctorWithInvoicesCannotTakeAnotherNumber)
{
    addDoctors({3, 4});
    run("Insert Into Bills_a (Bill_type, Bill_id, Doctor_id) Values (1, 1, 3)");
    auto s = open();
    choose(*s, 4);
    s->Doctors().Edit();
    // Doctor 4 has no invoice himself; the number he asks for is held by doctor 3's row and by an
    // invoice.
    s->Doctors().FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(3);
    s->btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Doctor ID is used;")) << "an invoice keeps number 3";
    // A refused save leaves the row in Edit with what was typed, so the pending change has to be
    // cancelled before the screen goes.
    EXPECT_EQ(s->Doctors().State(), DataSetState::Edit);
    s->Doctors().Cancel();
}

TEST_F(Doctors, AChangedStartTimeGivesTheNextShiftOfThatDoctorDayAndClinic)
{
    addDoctors({1});
    addDuty(1, 1, 2, 1, 800);
    addDuty(1, 1, 2, 4, 1400);
    // Clinic 3 has shift 9 on the same day, to show that shifts are counted within one clinic.
    addDuty(1, 1, 3, 9, 1700);
    auto s = open();
    ASSERT_EQ(s->CurrentDay(), 1);
    ASSERT_TRUE(s->Duty().Locate(QStringLiteral("Shift_id"), 1));
    s->Duty().Edit();
    s->Duty().FieldByName(QStringLiteral("Time_start")).SetText(QStringLiteral("8:30"));
    s->btnDutySave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // Shift 1 moved to 8:30 takes the number after the highest in clinic 2: 4 + 1 = 5, not 10. The
    // rows are sorted by shift, so the 8:30 row now comes after the 14:00 one.
    EXPECT_EQ(duty(1), (QStringList{"1/2/4/1400/0", "1/2/5/830/0", "1/3/9/1700/0"}));

    // An added row saved without a clinic is refused and stays pending, so it is cancelled below.
    s->btnDutyAdd->click();
    s->btnDutySave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Incorrect clinic information."));
    s->Duty().Cancel();
}

// Start times typed into the duty grid's cell as a receptionist types them:
// "0800" is eight o'clock; "25:00" is refused with a message and the row
// keeps the time it had, never 0:00.
TEST_F(Doctors, ADutyTimeTypedAsDigitsIsTakenAndANonsenseTimeRefused)
{
    addDoctors({1});
    addDuty(1, 1, 2, 1, 900);
    auto s = open();
    s->Pages->setCurrentWidget(s->tsDuty);
    s->show();
    s->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    ASSERT_TRUE(s->Duty().Locate(QStringLiteral("Shift_id"), 1));
    // Types into the start time of the current row, column 1, the way a user does: click the cell,
    // F2 to open its editor, replace the text, Return to commit.
    const auto typeStart = [&](const QString &text) {
        const QModelIndex cell = s->GDuty->model()->index(s->GDuty->currentIndex().row(), 1);
        QTest::mouseClick(s->GDuty->viewport(), Qt::LeftButton, {}, s->GDuty->visualRect(cell).center());
        QTest::keyClick(s->GDuty->viewport(), Qt::Key_F2);
        // The grid may still hold an editor from an earlier call, so the visible one is taken.
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : s->GDuty->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        // This ASSERT ends the lambda only; the calls are wrapped in ASSERT_NO_FATAL_FAILURE so
        // that the test stops as well.
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    ASSERT_NO_FATAL_FAILURE(typeStart(QStringLiteral("25:00")));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastText(), QStringLiteral("Incorrect time. Type it as 8:30 or 0830."));
    EXPECT_EQ(s->Duty().FieldByName(QStringLiteral("Time_start")).AsInteger(), 900) << "never 0:00";
    s->Duty().Cancel();
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(typeStart(QStringLiteral("0800")));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // The field holds the number 800 and shows it as 8:00; the leading zero typed is lost in the
    // number.
    EXPECT_EQ(s->Duty().FieldByName(QStringLiteral("Time_start")).AsInteger(), 800);
    EXPECT_EQ(s->Duty().FieldByName(QStringLiteral("Time_start")).DisplayText(), QStringLiteral("8:00"));
    s->btnDutySave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // The changed start time also renumbers the shift: the highest was 1, so the row is saved as
    // shift 2.
    EXPECT_EQ(duty(1), QStringList{"1/2/2/800/0"});
}

TEST_F(Doctors, AHolidayLeavesTheDayWithItsHolidayRowAlone)
{
    addDoctors({1});
    addDuty(1, 1, 2, 1, 800);
    addDuty(1, 1, 3, 1, 1700);
    addDuty(1, 2, 2, 1, 800);
    auto s = open();
    ASSERT_EQ(s->Duty().RecordCount(), 2);
    s->Duty().Edit();
    // The mark is set on one of the day's two rows, yet saving it replaces both.
    s->Duty().FieldByName(QStringLiteral("IsHoliday")).SetAsBoolean(true);
    s->btnDutySave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // The holiday row has clinic -1, shift 0 and start 0 with the holiday mark 1; day 2 keeps its
    // duty.
    EXPECT_EQ(duty(1), (QStringList{"1/-1/0/0/1", "2/2/1/800/0"}));
    // Waits instead of checking at once, so the test also holds if the day is read again after the
    // click has returned.
    EXPECT_TRUE(testsupport::waitFor([&] { return s->Duty().RecordCount() == 1; })) << "the day is read again";
}

TEST_F(Doctors, RepeatCopiesTheDayToTheSixOthers)
{
    addDoctors({1});
    addDuty(1, 3, 2, 1, 800);
    addDuty(1, 6, 4, 1, 1000);
    auto s = open();
    // Day 3 is the pattern. Day 6 has duty of its own, clinic 4 at 10:00, which must be replaced
    // and not added to.
    s->ChooseDay(3);
    messages.queueAnswer(MessageButton::Yes);
    s->btnRepeat->click();
    EXPECT_TRUE(
        messages.lastText().startsWith(QStringLiteral("All doctor duty days will be repeated like current day.")));
    QStringList want;
    for (int day = 1; day <= 7; ++day)
        want << QStringLiteral("%1/2/1/800/0").arg(day);
    EXPECT_EQ(duty(1), want);
}

TEST_F(Doctors, AStatementFailingInsideRepeatLeavesAllDutyAsItWas)
{
    addDoctors({1});
    addDuty(1, 3, 2, 1, 800);
    addDuty(1, 6, 4, 1, 1000);
    // Makes the insert for day 7 fail. Repeat also has to replace day 6, so finding days 3 and 6
    // exactly as before shows that its statements are undone together.
    failOn(QStringLiteral("DoctorDuty"), QStringLiteral("Insert"), QStringLiteral("New.Day_id = 7"));
    auto s = open();
    s->ChooseDay(3);
    messages.queueAnswer(MessageButton::Yes);
    s->btnRepeat->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
    EXPECT_EQ(duty(1), (QStringList{"3/2/1/800/0", "6/4/1/1000/0"}));
}

TEST_F(Doctors, CopyToDocReplacesTheChosenDoctorsDuty)
{
    addDoctors({2, 3, 5});
    addDuty(2, 1, 1, 1, 800);
    addDuty(3, 7, 9, 1, 1000);
    auto s = open();
    choose(*s, 2);
    // Stands in for the picker: it hands back the given text as if the user had confirmed it, then
    // clicks the copy button. The text is captured by value because the function stays in the
    // screen after pick returns.
    const auto pick = [&](const QString &text) {
        s->PickDoctors = [text](QString &ids) {
            ids = text;
            return true;
        };
        messages.clear();
        s->btnCopyToDoc->click();
    };
    // Four cases in one list: 3 has other duty to be replaced, 5 has none, 2 is the source
    // himself, and 9 is no doctor. The unknown number is reported at the end and does not stop the
    // copies to the others.
    pick(QStringLiteral("3,5,2,9"));
    EXPECT_EQ(duty(3), QStringList{"1/1/1/800/0"});
    EXPECT_EQ(duty(5), QStringList{"1/1/1/800/0"});
    EXPECT_EQ(duty(2), QStringList{"1/1/1/800/0"}) << "his own number listed leaves his duty";
    EXPECT_EQ(messages.lastText(), QStringLiteral("No doctor has the number(s): 9"));
    EXPECT_EQ(count("DoctorDuty", "Doctor_id = 9"), 0);

    // Leaves two rows, those of doctors 2 and 3, which is the count expected after the malformed
    // text.
    run("Delete From DoctorDuty Where Doctor_id = 5");
    pick(QStringLiteral("5);Delete From DoctorDuty"));
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
    EXPECT_EQ(count("DoctorDuty"), 2) << "a malformed id text changes nothing";
    // A lone comma names nobody: no copy is made and no message is shown.
    pick(QStringLiteral(","));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(Doctors, TheDutyOperationsNeedTheirRights)
{
    addDoctors({1, 2});
    addDuty(1, 1, 2, 1, 800);
    auto s = open();
    bool picked = false;
    // Records whether the picker was reached; the right must be checked before the user is asked
    // to choose doctors.
    s->PickDoctors = [&](QString &ids) {
        picked = true;
        ids = QStringLiteral("2");
        return true;
    };
    // Rights are added up as bits; of those used here 4 is Edit and 8 is Delete, so 1 | 2 | 8
    // refuses both Repeat and the copy.
    allowOnly(QStringLiteral("List_Doctors"), 1 | 2 | 8); // no Edit
    s->btnRepeat->click();
    s->btnCopyToDoc->click();
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    EXPECT_FALSE(picked);
    allowOnly(QStringLiteral("List_Doctors"), 1 | 2 | 4); // no Delete
    messages.clear();
    s->btnDeleteAllDays->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(count("DoctorDuty"), 1);
    // With no privileges listed the same button goes through, and now it asks first, which is why
    // an answer is queued.
    UserPrivileges.clear();
    messages.queueAnswer(MessageButton::Yes);
    s->btnDeleteAllDays->click();
    EXPECT_EQ(count("DoctorDuty"), 0);
    EXPECT_EQ(s->Duty().RecordCount(), 0) << "the day is read again";
}

TEST_F(Doctors, CancellingTheFirstNewDoctorClosesTheScreen)
{
    // Opened the way the program opens it and not through open(), since the test is about the
    // screen closing itself; it is then looked up by its form name.
    RunGuarded(ShowListDoctors);
    QWidget *screen = FindOpenForm(QStringLiteral("ListDoctors"));
    ASSERT_NE(screen, nullptr);
    auto *doctors = static_cast<TListDoctors *>(screen);
    ASSERT_EQ(doctors->Doctors().State(), DataSetState::Insert);
    doctors->btnCancel->click();
    // The screen may close after the click returns, so the test waits until it can no longer be
    // found. The doctors pointer must not be used after this click.
    EXPECT_TRUE(testsupport::waitFor([] { return FindOpenForm(QStringLiteral("ListDoctors")) == nullptr; }));
}

TEST_F(Doctors, ThePickerAppendsOneNumberPerDoubleClickAndTakesDigitsAndCommasOnly)
{
    addDoctors({3, 5});
    TSelectDoc picker;
    ASSERT_TRUE(picker.LoadDoctors());
    ASSERT_EQ(picker.lstDoctors->count(), 2);
    EXPECT_EQ(picker.lstDoctors->item(0)->text(), QStringLiteral("3: Dr 3"));
    // Calls what a double click does. The comma is put between numbers only, so the first one
    // gives "3" and the second "3,5".
    picker.AddDoctor(picker.lstDoctors->item(0));
    picker.AddDoctor(picker.lstDoctors->item(1));
    EXPECT_EQ(picker.Ids(), QStringLiteral("3,5"));
    picker.xIds->clear();
    // Letters, brackets, the semicolon and the space are dropped as they are typed. The semicolon
    // does not separate, so 3 and 5 run together: "3a);5 ,7" becomes "35,7".
    QTest::keyClicks(picker.xIds, QStringLiteral("3a);5 ,7"));
    EXPECT_EQ(picker.Ids(), QStringLiteral("35,7"));
}

// Duty times as a receptionist fills them, the doctor clicked in the list of
// doctors first: Add puts the focus into the new duty row's clinic, so the
// clinic's name typed chooses it and the doctor's names stay as they were;
// Tab goes on through the blank times and, the row complete, saves it once.
// A second Add whose clinic cell is clicked and left without a choice saves
// no stray row. The page is pictured in the main window's work area at
// 1100 x 800 and 1440 x 900.
TEST_F(Doctors, DutyAddTakesTheTypingIntoTheNewDutyRow)
{
    // Written out instead of using addDoctors, so that real names in both languages can be checked
    // for stray typing.
    run("Insert Into Doctors (Doctor_id, Name_a, Name_e, Return_days) Values (1, 'ليلى حسن', 'Laila Hassan', 7)");
    const struct
    {
        bool arabic;
        QSize area;
        const char *clinic;
    } cases[] = {
        {false, WorkArea::Small, "Dental"},
        {true, WorkArea::Small, "عيادة الأسنان"},
        {false, WorkArea::Large, "Dental"},
        {true, WorkArea::Large, "عيادة الأسنان"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(c.arabic);
        // Each round starts without duty, so the saved row is shift 1 every time.
        run("Delete From DoctorDuty");
        WorkArea area(c.area);
        auto *s = new TListDoctors;
        ASSERT_TRUE(s->OpenScreen());
        area.show(s);
        // The focus starts in the list of doctors on purpose: if Add did not move it, the clinic's
        // name would be typed over the doctor's.
        userinput::clickCell(s->GNames, 0, 0);
        ASSERT_TRUE(s->GNames->hasFocus());
        userinput::click(s->Pages->tabBar(), s->Pages->tabBar()->tabRect(1).center());
        ASSERT_EQ(s->Pages->currentWidget(), s->tsDuty);
        userinput::click(s->btnDutyAdd);
        ASSERT_EQ(s->Duty().State(), DataSetState::Insert) << messages.lastText().toStdString();
        EXPECT_TRUE(s->GDuty->hasFocus());
        EXPECT_EQ(s->GDuty->SelectedIndex(), 0) << "the clinic's column";

        userinput::type(QString::fromUtf8(c.clinic));
        userinput::press(Qt::Key_Tab);
        // Both clinic names used in the cases belong to clinic 12, so the choice does not depend
        // on the language.
        EXPECT_EQ(s->Duty().FieldByName(QStringLiteral("Clinic_id")).AsInteger(), 12);
        // Start, end and slot, in the order of the columns. The state is checked before each is
        // typed: the row must still be pending then, and the Tab after the slot saves it.
        for (const char *typed : {"0900", "1300", "15"}) {
            EXPECT_EQ(s->Duty().State(), DataSetState::Insert) << typed;
            userinput::type(QString::fromLatin1(typed));
            userinput::press(Qt::Key_Tab);
        }
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_EQ(duty(1), QStringList{"1/12/1/900/0"});
        EXPECT_EQ(value("Select Time_end From DoctorDuty Where Doctor_id = 1").toInt(), 1300);
        EXPECT_EQ(value("Select Name_e From Doctors Where Doctor_id = 1").toString(), QStringLiteral("Laila Hassan"));
        EXPECT_EQ(value("Select Name_a From Doctors Where Doctor_id = 1").toString(), QStringLiteral("ليلى حسن"));
        EXPECT_EQ(s->Doctors().State(), DataSetState::Browse) << "the doctor was not touched";
        EXPECT_EQ(s->GNames->model()->index(0, 0).data().toString(),
                  c.arabic ? QStringLiteral("ليلى حسن") : QStringLiteral("Laila Hassan"));

        // Another Add, its clinic cell opened by the mouse and left unchosen.
        if (s->Duty().State() == DataSetState::Insert)
            s->Duty().Cancel();
        userinput::click(s->btnDutyAdd);
        ASSERT_EQ(s->Duty().State(), DataSetState::Insert);
        // The new row's place is asked for, not assumed, because the day already has a saved row.
        const int row = s->Duty().CurrentRow();
        userinput::doubleClickCell(s->GDuty, row, 0);
        userinput::clickCell(s->GDuty, row, 1); // the clinic's list left unchosen
        EXPECT_EQ(s->Duty().FieldByName(QStringLiteral("Clinic_id")).AsInteger(), 0);
        userinput::click(s->btnDays[0]); // choosing a day saves a pending duty row first
        EXPECT_EQ(duty(1), QStringList{"1/12/1/900/0"}) << "no stray row";
        // The click on the day may leave the blank row pending; it is then cancelled by its
        // button, and the table is checked again because that must not save it either.
        if (s->Duty().State() == DataSetState::Insert)
            userinput::click(s->btnDutyCancel);
        EXPECT_EQ(duty(1), QStringList{"1/12/1/900/0"});
        area.shoot(QStringLiteral("ListDoctors-dutyAdded"));
    }
}

} // namespace
