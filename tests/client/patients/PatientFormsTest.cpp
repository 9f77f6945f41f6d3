// The patient editor and the new-patient form against the real server: the
// save cases (one word refused, an English name copied, a typed file number of
// another file type refused, the patient's own number not checked, the
// duplicate-name question and what No keeps, an apostrophe in a name), the
// numbers the server gives (within the file type in the editor, over all
// patients in the new form, never a deleted patient's Cust_id, distinct for
// two forms saving at once), a refusal in the middle of a save losing
// nothing, the birth-date button and the age in either calendar, the Male and
// Female boxes, Close asking before it drops changes, and screenshots.
#include "PatientsOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/core/ScreenHost.h"
#include "client/patients/Cust_Edit.h"
#include "client/patients/Cust_New.h"
#include "client/patients/PatientFile.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "support/TestSupport.h"
#include "toolkit/TqalDBCheckBox.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbEditButton.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/TveldbText.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/Guard.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/core/HijriCalendar.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace {

// Fixture for both forms: its helpers type into a bound box, open an editor or a new-patient form
// on a fixed day, and read a stored name back from the server, so that a check sees what was saved
// and not what the form shows.
class PatientForms : public PatientsOnServer
{
protected:
    // Types into a bound box as the user does (the row goes into editing).
    static void type(TveldbEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        // The selection made above is replaced by the first key typed. An empty text has no key to
        // type, so Delete removes the selected content instead.
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, text);
    }

    std::unique_ptr<TCustEdit> editor(int fileType, qint64 custId = 0)
    {
        auto e = std::make_unique<TCustEdit>(fileType, custId, custId == 0);
        // The day is fixed before Open, at 14 June 2026, so that registration dates and ages do
        // not depend on the day the test runs. A test may set Today again afterwards.
        e->file().Today = [] { return QDate(2026, 6, 14); };
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns the form. The caller owns the form, and it is destroyed at
        // the end of the caller's scope.
        EXPECT_TRUE(e->Open()) << messages.lastText().toStdString();
        e->show();
        return e;
    }
    std::unique_ptr<TCustNew> newForm()
    {
        auto f = std::make_unique<TCustNew>();
        f->file().Today = [] { return QDate(2026, 6, 14); };
        EXPECT_TRUE(f->Open()) << messages.lastText().toStdString();
        f->show();
        return f;
    }
    QString name(qint64 custId)
    {
        return value(QStringLiteral("Select Cust_name From Customers Where Cust_id = ?"), {custId}).toString();
    }
};

// A message service that does something when a question is asked, as another
// workstation may act while this one waits for the user.
class ActingMessages : public RecordingMessageService
{
public:
    std::function<void()> onQuestion;
    MessageButton show(const MessageRequest &request) override
    {
        // The action runs before the answer is returned, that is, while the save is still waiting
        // on the question. Boxes with another icon do not set it off, so the error that follows
        // does not add the same patient a second time.
        if (request.icon == MessageIcon::Question && onQuestion)
            onQuestion();
        return RecordingMessageService::show(request);
    }
};

} // namespace

TEST_F(PatientForms, EditorSaveCases)
{
    // File type 3 is empty and number 42 is in type 1. Number 7 stands in types 1 and 2, so that
    // the last case can save patient 2 although patient 3 has the same number.
    patient(1, 1, 42, QStringLiteral("Huda Ali"));
    patient(2, 2, 7, QStringLiteral("Omar Saad"));
    patient(3, 1, 7, QStringLiteral("Nour Adel")); // file number 7 twice, in two types
    // A null fileNo leaves the number box as it is. A number typed by the user is checked against
    // the other file types too, hence 42 is refused for type 3; the last case types no number, and
    // its 7 is not checked.
    struct Case
    {
        const char *what;
        int fileType;
        qint64 custId;
        const char *nameA, *nameE, *fileNo;
        const char *message; // empty: saved without a box
        const char *storedName;
    } const cases[] = {
        {"one word with blanks around it", 3, 0, "  Salem  ", "", nullptr,
         "Incorrect name. Please enter the first and last name at least.", nullptr},
        {"an English name alone is copied", 3, 0, "", "John Smith", nullptr, "", "John Smith"},
        {"a typed number of another file type", 3, 0, "Salem Omar", "", "42", "File number already exists.", nullptr},
        {"the patient's own number is not checked", 2, 2, "Omar Saad Changed", "Omar Saad", nullptr, "",
         "Omar Saad Changed"},
    };
    for (const Case &c : cases) {
        messages.clear();
        const int before = patients();
        auto e = editor(c.fileType, c.custId);
        type(e->file().xCust_name, QString::fromUtf8(c.nameA));
        type(e->file().xCust_name_e, QString::fromUtf8(c.nameE));
        if (c.fileNo)
            type(e->file().xFile_id, QString::fromLatin1(c.fileNo));
        ASSERT_TRUE(e->file().btnSave->isEnabled()) << c.what;
        e->file().btnSave->click();
        if (*c.message) {
            EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message)) << c.what;
            EXPECT_EQ(patients(), before) << c.what;
            EXPECT_TRUE(e->isVisible()) << c.what;
            EXPECT_NE(e->db().State(), DataSetState::Browse) << c.what << ": the input stays";
            continue;
        }
        EXPECT_EQ(messages.count(), 0) << c.what << ": " << messages.lastText().toStdString();
        EXPECT_FALSE(e->isVisible()) << c.what << ": a save closes the editor";
        const qint64 id = c.custId ? c.custId : whole(QStringLiteral("Select Max(Cust_id) From Customers"));
        EXPECT_EQ(name(id), QString::fromUtf8(c.storedName)) << c.what;
    }
    EXPECT_EQ(whole(QStringLiteral("Select File_id From Customers Where Cust_id = 2")), 7);
}

TEST_F(PatientForms, TheEditorNumbersWithinTheFileTypeAndNeverReusesACustId)
{
    // Type 3 ends at 41, so the next is 42, though patient 3 has 42 in type 1; counted over all
    // types it would be 58. Cust_id runs over all patients: 3 exist and the new one gets 4.
    patient(1, 3, 41, QStringLiteral("Huda Ali"));
    patient(2, 1, 57, QStringLiteral("Omar Saad"));
    patient(3, 1, 42, QStringLiteral("Nour Adel"));
    SetupData.iHijriAdjust = -1;
    auto e = editor(3);
    EXPECT_EQ(e->lbFileTypeName->text(), QStringLiteral("متابعة حمل"));
    type(e->file().xCust_name, QStringLiteral("Salem Omar"));
    e->file().btnSave->click();
    ASSERT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(whole(QStringLiteral("Select File_id From Customers Where Cust_name = 'Salem Omar'")), 42)
        << "42 is free within its type although type 1 has it";
    EXPECT_EQ(whole(QStringLiteral("Select Cust_id From Customers Where Cust_name = 'Salem Omar'")), 4);
    EXPECT_EQ(whole(QStringLiteral("Select User_id From Customers Where Cust_id = 4")), 2);
    EXPECT_EQ(whole(QStringLiteral("Select Reg_date From Customers Where Cust_id = 4")), 20260614);
    EXPECT_EQ(whole(QStringLiteral("Select iAdjust From Customers Where Cust_id = 4")), -1)
        << "the Hijri adjustment in force";

    // The highest patient's row is removed (his invoices may still be on file).
    run(QStringLiteral("Delete From Customers Where Cust_id = 4"));
    // With row 4 gone the largest Cust_id left is 3. The next patient still gets 5, so the number
    // cannot be taken from the rows alone: 4 was given once and must not lead to another patient.
    auto next = editor(3);
    type(next->file().xCust_name, QStringLiteral("Reem Saad"));
    next->file().btnSave->click();
    EXPECT_EQ(whole(QStringLiteral("Select Cust_id From Customers Where Cust_name = 'Reem Saad'")), 5);
}

TEST_F(PatientForms, TheDuplicateNameQuestion)
{
    auto first = editor(2);
    type(first->file().xCust_name, QStringLiteral("O'Brien Smith"));
    // The number is typed so that the question about the second patient can be checked word for
    // word: it names the file as 9 and its type 2 by name.
    type(first->file().xFile_id, QStringLiteral("9"));
    first->file().btnSave->click();
    ASSERT_EQ(messages.count(), 0) << "the first O'Brien Smith saves without a question: "
                                   << messages.lastText().toStdString();
    ASSERT_EQ(patients(), 1);

    auto e = editor(1);
    type(e->file().xCust_name, QStringLiteral("O'Brien Smith"));
    // The answer is queued before the click because the question is asked and answered inside
    // btnSave->click(); there is no point in between to give it.
    messages.queueAnswer(MessageButton::No);
    e->file().btnSave->click();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().icon, MessageIcon::Question);
    // No is the default, so pressing Enter without reading does not store a second patient of the
    // same name.
    EXPECT_EQ(messages.last().defaultButton, MessageButton::No);
    EXPECT_EQ(messages.lastText(), QStringLiteral("The patient's name already exists in (9 / طب أسنان). Do you want "
                                                  "continue saving the record ?"));
    EXPECT_EQ(patients(), 1);
    EXPECT_EQ(e->db().State(), DataSetState::Insert);
    EXPECT_EQ(e->file().xCust_name->text(), QStringLiteral("O'Brien Smith")) << "No keeps the input";

    messages.queueAnswer(MessageButton::Yes);
    e->file().btnSave->click();
    // After No the same input is still pending, and saving again asks again. A Yes is remembered
    // for a later try; the next test shows that.
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(whole(QStringLiteral("Select Count(*) From Customers Where Cust_name = 'O''Brien Smith'")), 2);
}

TEST_F(PatientForms, ARefusalInTheMiddleOfASaveLosesNothingAndTheQuestionIsNotRepeated)
{
    // While the user reads the duplicate question, another workstation saves a
    // patient with the file number typed here: the server refuses this save.
    ActingMessages acting;
    acting.onQuestion = [this] { patient(50, 2, 77, QStringLiteral("Other Desk")); };
    patient(1, 1, 3, QStringLiteral("Salem Omar"));
    auto e = editor(1);
    type(e->file().xCust_name, QStringLiteral("Salem Omar"));
    type(e->file().xPhone, QStringLiteral("055 1234"));
    // Number 77 is free when Save is pressed and taken by patient 50 before the question is
    // answered. The form's check has passed by then, so it is the server that has to refuse.
    type(e->file().xFile_id, QStringLiteral("77"));
    acting.queueAnswer(MessageButton::Yes);
    e->file().btnSave->click();
    ASSERT_EQ(acting.count(), 2);
    EXPECT_EQ(acting.lastText(), QStringLiteral("Error: File number already exists."));
    EXPECT_EQ(patients(), 2);
    EXPECT_EQ(e->db().State(), DataSetState::Insert);
    EXPECT_EQ(e->file().xPhone->text(), QStringLiteral("055 1234"));

    type(e->file().xFile_id, QStringLiteral("78"));
    e->file().btnSave->click();
    EXPECT_EQ(acting.count(), 2) << acting.lastText().toStdString() << ": the name was accepted already";
    EXPECT_EQ(whole(QStringLiteral("Select File_id From Customers Where Phone = '055 1234'")), 78);
}

TEST_F(PatientForms, TheNewFormShowsProposedNumbersAndTwoFormsSavingAtOnceKeepBothPatients)
{
    patient(1, 3, 41, QStringLiteral("Huda Ali"));
    patient(2, 1, 57, QStringLiteral("Omar Saad"));
    SetupData.iHijriAdjust = 1;
    // Both forms are opened before either saves, so they propose the same numbers: file number 57
    // + 1 = 58, here over all types, and Cust_id 3.
    auto first = newForm();
    auto second = newForm();
    for (TCustNew *f : {first.get(), second.get()}) {
        EXPECT_EQ(f->db().FieldByName(QStringLiteral("File_type")).AsInteger(), 1);
        EXPECT_EQ(f->file().xFile_id->text(), QStringLiteral("58")) << "the largest over all types plus one";
        EXPECT_EQ(f->lbCust_id->text(), QStringLiteral("3"));
    }
    type(first->file().xCust_name, QStringLiteral("Salem Omar"));
    type(second->file().xCust_name, QStringLiteral("Reem Saad"));
    first->file().btnSave->click();
    // The numbers shown by the second form are taken by now. Since they were proposed and not
    // typed, the server gives the next ones, 59 and 4, without a message; a typed number in this
    // position would be refused.
    second->file().btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(first->SavedCustId(), Currency(3));
    EXPECT_EQ(second->SavedCustId(), Currency(4));
    EXPECT_EQ(first->result(), QDialog::Accepted);
    EXPECT_EQ(whole(QStringLiteral("Select File_id From Customers Where Cust_id = 3")), 58);
    EXPECT_EQ(whole(QStringLiteral("Select File_id From Customers Where Cust_id = 4")), 59);
    for (const int id : {3, 4})
        EXPECT_EQ(whole(QStringLiteral("Select iAdjust From Customers Where Cust_id = ?"), {id}), 1)
            << "the registration date is read with the adjustment of its day, as the editor's";
}

TEST_F(PatientForms, TheNewFormsOwnOrderAndItsKeys)
{
    patient(1, 1, 5, QStringLiteral("Huda Ali"));
    auto f = newForm();
    // A taken number and a one-word name are both wrong at once, so the message that appears tells
    // which check comes first: the file number.
    type(f->file().xFile_id, QStringLiteral("5"));
    type(f->file().xCust_name, QStringLiteral("Salem"));
    f->file().btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("File number already exists.")) << "before the name's words";
    type(f->file().xFile_id, QStringLiteral("0"));
    type(f->file().xCust_name, QStringLiteral("Salem Omar"));
    f->file().btnSave->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Incorrect file type."));
    EXPECT_EQ(patients(), 1);

    // Close (Enter) saves the pending patient and closes.
    type(f->file().xFile_id, QStringLiteral("12"));
    QTest::keyClick(f->file().xCust_name, Qt::Key_Return);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(
        whole(QStringLiteral("Select File_id From Customers Where Cust_id = ?"), {qlonglong(f->SavedCustId().units())}),
        12);

    // Cancel (Esc) drops the new patient and closes.
    auto g = newForm();
    type(g->file().xCust_name, QStringLiteral("Nour Adel"));
    QTest::keyClick(g->file().xCust_name, Qt::Key_Escape);
    EXPECT_EQ(g->result(), QDialog::Rejected);
    EXPECT_EQ(g->SavedCustId(), Currency());
    EXPECT_EQ(patients(), 2);
}

TEST_F(PatientForms, BirthDateButtonAndAgeInEitherCalendar)
{
    // GregorianToHijri writes its result over its arguments, so after the call day, month and year
    // are Hijri. They are packed as yyyymmdd, in the same way as the Gregorian 1990 * 10000 + 6 *
    // 100 + 15 = 19900615.
    int day = 15, month = 6, year = 1990;
    Vel::GregorianToHijri(day, month, year);
    const int hijriBirth = year * 10000 + month * 100 + day;
    const struct
    {
        bool useHijri;
        int picked;
    } calendars[] = {{false, 19900615}, {true, hijriBirth}};
    // Two calendars on two days make four saves. Each needs a name of its own, or the
    // duplicate-name question would come up.
    const QString names[] = {QStringLiteral("Salem Omar"), QStringLiteral("Huda Ali"), QStringLiteral("Nour Adel"),
                             QStringLiteral("Reem Saad")};
    int named = 0;
    for (const auto &c : calendars) {
        SetupData.UseHijri = c.useHijri;
        // The birthday is 15 June, so the age is 35 the day before it and 36 the day after. The
        // Hijri birth date must give the same ages, counted in solar years: 36 of them are about
        // 13149 days, already more than 37 lunar years of about 354 days.
        for (const auto &[today, age] : {std::pair{QDate(2026, 6, 14), 35}, std::pair{QDate(2026, 6, 16), 36}}) {
            auto e = editor(1);
            // Today is replaced after Open, so it has to be asked when the age is worked out. The
            // capture makes a copy under the same name because C++17 does not let a lambda capture
            // a structured binding directly.
            e->file().Today = [today = today] { return today; };
            // Starts at the wrong value on purpose: the check below passes only if PickDate was
            // really called and got the right calendar.
            bool askedHijri = !c.useHijri;
            e->file().PickDate = [&](bool hijri) {
                askedHijri = hijri;
                return c.picked;
            };
            type(e->file().xCust_name, names[named++]);
            e->file().xBirth_date->ButtonClick();
            EXPECT_EQ(askedHijri, c.useHijri);
            EXPECT_EQ(e->file().xCust_Age->text(), QString::number(age))
                << c.picked << " on " << today.toString().toStdString();
            e->file().btnSave->click();
            const qint64 id = whole(QStringLiteral("Select Max(Cust_id) From Customers"));
            EXPECT_EQ(whole(QStringLiteral("Select Birth_date From Customers Where Cust_id = ?"), {id}), c.picked);
            EXPECT_EQ(whole(QStringLiteral("Select Cust_Age From Customers Where Cust_id = ?"), {id}), age);
        }
    }
    // Cancelled calendar: nothing changes.
    auto e = editor(1);
    // A picked date of 0 means cancelled; the field must stay null and not become 0.
    e->file().PickDate = [](bool) { return 0; };
    e->file().xBirth_date->ButtonClick();
    EXPECT_TRUE(e->db().FieldByName(QStringLiteral("Birth_date")).IsNull());
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(PatientForms, MaleAndFemaleBoxesAndAnExistingPatient)
{
    patient(1, 2, 9, QStringLiteral("Huda Ali"));
    auto e = editor(2, 1);
    EXPECT_EQ(e->db().State(), DataSetState::Browse);
    EXPECT_EQ(e->file().xCust_name->text(), QStringLiteral("Huda Ali"));
    EXPECT_EQ(e->xCust_id->text(), QStringLiteral("1"));
    EXPECT_TRUE(e->file().xMale->isChecked());
    EXPECT_FALSE(e->file().xFemale->isChecked());
    // Male is the opposite of the Female field. Clicking the ticked Male box clears it, which sets
    // Female to true and starts editing the row.
    e->file().xMale->click();
    EXPECT_EQ(e->db().State(), DataSetState::Edit);
    EXPECT_TRUE(e->db().FieldByName(QStringLiteral("Female")).AsBoolean());
    EXPECT_FALSE(e->file().xMale->isChecked());
    EXPECT_TRUE(e->file().xFemale->isChecked());
    e->file().btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_TRUE(value(QStringLiteral("Select Female From Customers Where Cust_id = 1")).toBool());
    EXPECT_EQ(whole(QStringLiteral("Select Birth_date From Customers Where Cust_id = 1")), 19900615);
}

// Female ticked by the mouse or the space key unticks Male at once, in the
// new form and the editor, in either language; what is saved is female.
TEST_F(PatientForms, FemaleTicksMaleOff)
{
    ToolkitStart::run();
    patient(1, 2, 9, QStringLiteral("Huda Ali"));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        // Each pass ends with a female patient in the database, so the row is set back for the
        // next one to start from Male.
        run(QStringLiteral("Update Customers Set Female = 0 Where Cust_id = 1"));
        auto e = editor(2, 1);
        PatientFile &file = e->file();
        ASSERT_TRUE(file.xMale->isChecked());
        // A mouse press at the middle of the box goes through its event handling, which a call of
        // click() would skip; that matters when the layout is mirrored.
        QTest::mouseClick(file.xFemale, Qt::LeftButton, {}, file.xFemale->rect().center());
        EXPECT_TRUE(file.xFemale->isChecked());
        EXPECT_FALSE(file.xMale->isChecked()) << "Male shows the opposite of Female";
        EXPECT_TRUE(e->grab().save(testsupport::screenshotFolder()
                                   + QStringLiteral("/CustEdit-female-%1.png").arg(arabic ? "ar" : "en")));
        QTest::keyClick(file.xFemale, Qt::Key_Space);
        EXPECT_FALSE(file.xFemale->isChecked());
        EXPECT_TRUE(file.xMale->isChecked());
        QTest::keyClick(file.xFemale, Qt::Key_Space);
        EXPECT_TRUE(file.xFemale->isChecked());
        QTest::mouseClick(file.btnSave, Qt::LeftButton);
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_TRUE(value(QStringLiteral("Select Female From Customers Where Cust_id = 1")).toBool());

        auto f = newForm();
        ASSERT_TRUE(f->file().xMale->isChecked());
        QTest::mouseClick(f->file().xFemale, Qt::LeftButton, {}, f->file().xFemale->rect().center());
        EXPECT_FALSE(f->file().xMale->isChecked());
    }
}

TEST_F(PatientForms, CloseAsksBeforeItDropsChanges)
{
    patient(1, 2, 9, QStringLiteral("Huda Ali"));
    auto e = editor(2, 1);
    QTest::keyClick(e.get(), Qt::Key_Escape);
    EXPECT_FALSE(e->isVisible()) << "nothing typed: Esc closes without a question";
    EXPECT_EQ(messages.count(), 0);

    auto f = editor(2, 1);
    type(f->file().xCust_name, QStringLiteral("Huda Ali Changed"));
    // The question is whether to drop the changes: No leaves the form open with the typed text,
    // Yes closes it and the database keeps the old name. Esc and btnClose ask the same way.
    messages.queueAnswer(MessageButton::No);
    QTest::keyClick(f->file().xCust_name, Qt::Key_Escape);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().icon, MessageIcon::Question);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->file().xCust_name->text(), QStringLiteral("Huda Ali Changed"));
    messages.queueAnswer(MessageButton::Yes);
    f->file().btnClose->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(name(1), QStringLiteral("Huda Ali"));
}

TEST_F(PatientForms, ShowCustEditOpensByPatientAndRefusesWithoutTheRight)
{
    patient(1, 2, 9, QStringLiteral("Huda Ali"));
    ShowCustEdit(1, 0, Currency(1));
    TCustEdit *opened = nullptr;
    // The test has no pointer to the editor, so it is looked for among the top-level windows.
    // isVisible leaves out an editor that is closed but not deleted yet.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *editor = dynamic_cast<TCustEdit *>(w); editor && editor->isVisible())
            opened = editor;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->FileType(), 2) << "the patient's own file type, not the argument";
    EXPECT_EQ(opened->file().xCust_name->text(), QStringLiteral("Huda Ali"));
    opened->close();

    // The list now holds this one entry, with the key set and the rights left at their defaults;
    // that is not enough to open the screen.
    TzSecUsersFormPreviliges refused;
    refused.ScreenKey = QStringLiteral("Cust_Edit");
    UserPrivileges = {refused};
    messages.clear();
    EXPECT_FALSE(RunGuarded([] { ShowCustEdit(1, 0, Currency(1)); }));
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
}

TEST_F(PatientForms, TheCardAndTheReturnToTheBrowserGoThroughTheRegistry)
{
    patient(1, 2, 9, QStringLiteral("Huda Ali"));
    {
        CommandRegistryScope empty; // no patient browser: F10 and closing do nothing
        auto e = editor(2, 1);
        QTest::keyClick(e.get(), Qt::Key_F10);
        e->close();
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    }
    CommandRegistryScope browser;
    QStringList ran;
    RegisterCommand(QStringLiteral("PrintRep427"), CommandTextProc([&](const QString &a) { ran << "card " + a; }));
    RegisterCommand(QStringLiteral("CustListReturnToPatient"),
                    CommandTextProc([&](const QString &a) { ran << "return " + a; }));
    auto e = editor(2, 1);
    QTest::keyClick(e.get(), Qt::Key_F10);
    e->close();
    // Type 3 has no patients yet, so this one gets file number 1, and Cust_id 2 after patient 1.
    // The text handed back is file type, file number and Cust_id: 3|1|2.
    auto added = editor(3);
    type(added->file().xCust_name, QStringLiteral("Salem Omar"));
    added->file().btnSave->click();
    auto dropped = editor(3);
    dropped->file().btnCancel->click();
    EXPECT_FALSE(dropped->isVisible());
    EXPECT_EQ(ran,
              (QStringList{QStringLiteral("card 1"), QStringLiteral("return 2|9|1"), QStringLiteral("return 3|1|2")}))
        << "a new patient not saved hands nothing back";
}

// The editor as the main window opens it, driven by the keys alone: the
// focus starts in the Arabic name box (the name a receptionist types first),
// so the typed name is the patient's, for a new patient and an existing one,
// in either language; F12 saves it, and the database holds it.
TEST_F(PatientForms, TypingInTheEditorOfTheMainWindowGoesIntoTheName)
{
    ToolkitStart::run();
    patient(1, 2, 9, QStringLiteral("Huda Ali"));
    QMdiArea area;
    area.show();
    // QApplication::focusWidget() is null unless a window of the application is active, and the
    // keys below are sent to whatever it returns.
    QApplication::setActiveWindow(&area);
    SetScreenArea(&area);
    // The order matters for patient 1: the third case makes the name "Huda Ali Saad" and the
    // fourth adds to that. Their typed texts begin with a blank that separates the new word.
    const struct
    {
        bool arabic;
        qint64 custId; // 0: a new patient of file type 3
        const char *typed;
        const char *stored;
        QSize screen;
    } cases[] = {
        {false, 0, "Salem Omar", "Salem Omar", {1100, 800}},
        {true, 0, "سالم عمر", "سالم عمر", {1440, 900}},
        {false, 1, " Saad", "Huda Ali Saad", {1440, 900}},
        {true, 1, " سعد", "Huda Ali Saad سعد", {1100, 800}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.arabic ? ", Arabic" : ", English"));
        Vel::SetAppRightToLeft(c.arabic);
        area.resize(c.screen);
        const int before = patients();
        ShowCustEdit(3, 0, Currency(c.custId));
        QMdiSubWindow *frame = area.currentSubWindow();
        ASSERT_NE(frame, nullptr);
        auto *editor = dynamic_cast<TCustEdit *>(frame->widget());
        ASSERT_NE(editor, nullptr);
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_EQ(focus, editor->file().xCust_name)
            << (focus ? focus->objectName().toStdString() : std::string("no focus"));
        // The cursor has to stand at the end, with nothing selected, for the typed word to be
        // added; otherwise it could replace the stored name or land in front of it.
        if (c.custId)
            QTest::keyClick(focus, Qt::Key_End);
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            // Each key to the control that holds the focus when it is pressed.
            QWidget *to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            // keyClick takes a char, which holds no Arabic letter. Those are sent as a press and a
            // release that carry the letter as the event's text, which is what an edit box
            // inserts.
            if (ch.unicode() < 128) {
                QTest::keyClick(to, char(ch.unicode()));
            } else {
                QTest::sendKeyEvent(QTest::Press, to, Qt::Key_unknown, QString(ch), {});
                QTest::sendKeyEvent(QTest::Release, to, Qt::Key_unknown, QString(ch), {});
            }
        }
        EXPECT_EQ(editor->file().xCust_name->text(),
                  c.custId ? QString::fromUtf8(c.stored) : QString::fromUtf8(c.typed));
        const QImage shot = area.grab().toImage();
        EXPECT_TRUE(shot.save(
            testsupport::screenshotFolder()
            + QStringLiteral("/CustEdit-typed-%1-%2.png").arg(c.custId ? "existing" : "new", c.arabic ? "ar" : "en")));
        // The editor may be deleted once it closes. A QPointer becomes null then, while the plain
        // pointer would dangle, so the check after the save uses open.
        QPointer<TCustEdit> open = editor;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        // Closing posts events that can post further ones, and processEvents alone may not run the
        // deferred deletes; a few rounds of both let the window go.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_TRUE(open.isNull() || !open->isVisible()) << "F12 saves and closes the editor";
        const qint64 id = c.custId ? c.custId : whole(QStringLiteral("Select Max(Cust_id) From Customers"));
        EXPECT_EQ(patients(), before + (c.custId ? 0 : 1));
        EXPECT_EQ(name(id), QString::fromUtf8(c.stored));
        if (!c.custId) {
            EXPECT_EQ(whole(QStringLiteral("Select File_type From Customers Where Cust_id = ?"), {id}), 3);
            EXPECT_EQ(value(QStringLiteral("Select Cust_name_e From Customers Where Cust_id = ?"), {id}).toString(),
                      QString::fromUtf8(c.stored));
        }
        messages.clear();
    }
    // area is destroyed at the end of the test and the language is global, so both are put back
    // for the tests that follow.
    SetScreenArea(nullptr);
    Vel::SetAppRightToLeft(false);
}

TEST_F(PatientForms, ScreenshotsInEnglishAndArabic)
{
    ToolkitStart::run();
    patient(1, 2, 9, QStringLiteral("سالم عمر"), QStringLiteral("Salem Omar"), QStringLiteral("0551234567"));
    const QString folder = testsupport::screenshotFolder();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        // The language goes first: the form takes its direction from it when it is made and shown.
        Vel::SetAppRightToLeft(arabic);
        auto e = editor(2, 1);
        EXPECT_EQ(e->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QApplication::processEvents();
        shots[arabic] = e->grab().toImage();
        ASSERT_TRUE(shots[arabic].save(folder + QStringLiteral("/CustEdit-%1.png").arg(arabic ? "ar" : "en")));
    }
    EXPECT_NE(shots[0], shots[1]);
}
