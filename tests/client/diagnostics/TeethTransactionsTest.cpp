// The dental laboratory transactions window against the real server on
// loopback: the save's checks in their order with nothing stored, a saved
// transaction numbered by the server with its cost exact, a delete asked
// first, the patient's name in the interface language, the tooth's picture,
// the typed-key filters, the rights of Dental_Trans and screenshots in both
// languages.
#include "DiagnosticsOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/diagnostics/DiagnosticsCommands.h"
#include "client/diagnostics/Dental_Trans.h"
#include "client/diagnostics/TeethTransactionRules.h"
#include "client/diagnostics/ToothPictures.h"
#include "client/diagnostics/DbMemo.h"
#include "platform/dataset/Field.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Guard.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QDir>
#include <QImage>
#include <QLabel>

using namespace TeethTransactionRules;

namespace {

// These checks need neither server nor window, so they use a plain TEST without the fixture: the
// rules are ordinary functions whose result depends only on their arguments.
TEST(TeethTransactionRulesTest, KeyFiltersAndPatientName)
{
    struct Case
    {
        KeyFilter filter;
        const char *typed;
        bool accepted;
    };
    // Each filter accepts its own separators: a point for Cost, a colon for Time, a dash or slash
    // for Date. Backspace and a key that produces no text must pass too, otherwise the user could
    // not correct an entry or use keys that type nothing.
    const Case cases[] = {
        {KeyFilter::Cost, "7", true},  {KeyFilter::Cost, ".", true},  {KeyFilter::Cost, "\b", true},
        {KeyFilter::Cost, "", true},   {KeyFilter::Cost, "-", false}, {KeyFilter::Cost, ":", false},
        {KeyFilter::Cost, "a", false}, {KeyFilter::Time, ":", true},  {KeyFilter::Time, ".", false},
        {KeyFilter::Date, "-", true},  {KeyFilter::Date, "/", true},  {KeyFilter::Date, ":", false},
        {KeyFilter::Date, "x", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyAccepted(c.filter, QString::fromLatin1(c.typed)), c.accepted) << int(c.filter) << " " << c.typed;
    // Arabic-Indic digits are not the stored number's digits.
    EXPECT_FALSE(KeyAccepted(KeyFilter::Cost, QStringLiteral("٣")));

    // The arguments are the Arabic name, the English name and whether the interface is Arabic. A
    // blank English name, even a single space, falls back to the Arabic one, so the patient is not
    // shown without a name.
    EXPECT_EQ(PatientName(QStringLiteral("هدى"), QStringLiteral("Huda"), true), QStringLiteral("هدى"));
    EXPECT_EQ(PatientName(QStringLiteral("هدى"), QStringLiteral("Huda"), false), QStringLiteral("Huda"));
    EXPECT_EQ(PatientName(QStringLiteral("هدى"), QStringLiteral(" "), false), QStringLiteral("هدى"));

    // Date and time are stored as plain integers: 2026 * 10000 + 3 * 100 + 7 gives 20260307, and 9
    // * 100 + 5 gives 905. The single-digit month, day, hour and minute show that each part keeps
    // its two places, while the leading zero of the hour is lost.
    const QDateTime at(QDate(2026, 3, 7), QTime(9, 5));
    EXPECT_EQ(NewTransactionDate(at), 20260307);
    EXPECT_EQ(NewTransactionTime(at), 905);
}

// Adds laboratories, a technician and two teeth to the base fixture's data. Tooth 12 names a
// picture that really exists in the folder and tooth 13 names none, so a test can reach both
// outcomes of HasPicture by choosing the tooth.
class TeethTransactions : public DiagnosticsOnServer
{
protected:
    void SetUp() override
    {
        DiagnosticsOnServer::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here before anything is run on the database.
        if (HasFatalFailure())
            return;
        run(QStringLiteral(
            "Insert Into DentalLab Values (1, 'مختبر الابتسامة', 'Smile Lab'), (2, 'مختبر النور', 'Noor Lab')"));
        run(QStringLiteral("Insert Into Technicians Values (1, 'سالم أحمد', 'Salem Ahmad')"));
        // Teeth already in the table are cleared first, so the rows 12 and 13 cannot collide with
        // them.
        run(QStringLiteral("Delete From DentalTeeth"));
        run(QStringLiteral("Insert Into DentalTeeth Values (12, '12.png'), (13, '')"));
        QDir().mkpath(ToothPictures::Folder());
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(QColor(0x9c, 0xc8, 0xe8));
        ASSERT_TRUE(image.save(ToothPictures::Folder() + QStringLiteral("/12.png"), "PNG"));
    }

    std::unique_ptr<TTeethTransactions> open()
    {
        auto f = std::make_unique<TTeethTransactions>();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void. The window is not shown here; tests that type into it call show
        // themselves.
        EXPECT_TRUE(f->Open()) << messages.lastText().toStdString();
        return f;
    }
    // The tooth list shows the numbers alone.
    static void chooseTooth(TveldbFixedDropList *list, int tooth)
    {
        const int i = list->findText(QString::number(tooth));
        ASSERT_GE(i, 0) << "no tooth " << tooth;
        list->setCurrentIndex(i);
        // Setting the index from code does not raise activated, which Qt combo boxes keep for a
        // choice made by the user, so it is emitted by hand to make the window react.
        emit list->activated(i);
    }
    static int intField(TTeethTransactions &f, const char *name)
    {
        return f.db().FieldByName(QString::fromLatin1(name)).AsInteger();
    }
};

TEST_F(TeethTransactions, TheSaveChecksItsItemsInOrderThenTheServerNumbersItWithTheCostExact)
{
    auto f = open();
    f->show();
    f->btnAdd->click();
    ASSERT_EQ(f->db().State(), DataSetState::Insert);
    // The number stays 0 while the row is being inserted; the real one is assigned by the save,
    // which is checked further down.
    EXPECT_EQ(intField(*f, "Trans_Id"), 0);
    EXPECT_EQ(intField(*f, "Trans_date"), NewTransactionDate(QDateTime::currentDateTime()));
    // Typed before any required item is chosen, so the final row also proves that five refused
    // saves did not lose the remark.
    QTest::keyClicks(f->xRemarks, QStringLiteral("Crown, shade A2"));

    // Step i supplies exactly the item that message i asks for, so both arrays must stay in the
    // order of the save's checks.
    const std::function<void()> steps[] = {
        [&] { chooseTooth(f->cbTooth, 12); }, [&] { f->SetPatient(6001); },   [&] { choose(f->cbLab, 2); },
        [&] { choose(f->cbDoctor, 6); },      [&] { choose(f->cbTechn, 1); },
    };
    const char *expected[] = {"Please choose the tooth.", "Please choose the patient.",
                              "Please choose the dental laboratory.", "Please choose the doctor.",
                              "Please choose the technician."};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        messages.clear();
        f->btnSave->click();
        EXPECT_EQ(messages.lastText(), QString::fromLatin1(expected[i]));
        EXPECT_EQ(f->db().State(), DataSetState::Insert);
        EXPECT_EQ(count(QStringLiteral("DentalLabTrans")), 0);
        // Runs after the checks, so in pass i only items 0 to i - 1 are filled. With i = 2 the
        // tooth and patient are set and the save asks for the laboratory. The last pass chooses
        // the technician and leaves the row complete.
        steps[i]();
    }
    EXPECT_EQ(f->xCustName->text(), QStringLiteral("Huda Saeed"));
    EXPECT_TRUE(f->HasPicture());
    f->xCost->setFocus();
    f->xCost->selectAll();
    // The cost field drops the x and the dash as they are typed, so 12x.5-0 becomes 12.50.
    // Selecting all first makes the keys replace the old value.
    QTest::keyClicks(f->xCost, QStringLiteral("12x.5-0"));
    EXPECT_EQ(f->xCost->text(), QStringLiteral("12.50"));
    messages.clear();
    f->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    ASSERT_EQ(f->db().State(), DataSetState::Browse);
    EXPECT_EQ(intField(*f, "Trans_Id"), 1);
    // Compared as Currency and not as a floating-point number, so a rounding difference would
    // show.
    EXPECT_EQ(value(QStringLiteral("Select Cost From DentalLabTrans Where Trans_Id = 1")).value<Currency>(),
              *Currency::parse(QStringLiteral("12.50")));
    EXPECT_EQ(value(QStringLiteral("Select Cust_ID || '/' || Lab_ID || '/' || Ref_doctor_ID || '/' || Techn_Id || '/' "
                                   "|| Tooth_id || '/' || Remarks || '/' || User_ID From DentalLabTrans"))
                  .toString(),
              QStringLiteral("6001/2/6/1/12/Crown, shade A2/%1").arg(adminId));

    // Another workstation's transaction 2 was saved meanwhile; the next one takes 3.
    run(QStringLiteral(
        "Insert Into DentalLabTrans (Trans_Id, Cust_ID, Ref_doctor_ID, Lab_ID, Techn_Id, Tooth_id, Cost) "
        "Values (2, 6001, 5, 1, 1, 13, 40)"));
    f->btnAdd->click();
    chooseTooth(f->cbTooth, 13);
    f->SetPatient(6001);
    choose(f->cbLab, 1);
    choose(f->cbDoctor, 5);
    choose(f->cbTechn, 1);
    EXPECT_FALSE(f->HasPicture()); // tooth 13 has none
    f->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(intField(*f, "Trans_Id"), 3);
    EXPECT_EQ(count(QStringLiteral("DentalLabTrans")), 3);
}

TEST_F(TeethTransactions, ADeleteIsAskedFirstAndRemovesTheRow)
{
    run(QStringLiteral(
        "Insert Into DentalLabTrans (Trans_Id, Cust_ID, Ref_doctor_ID, Lab_ID, Techn_Id, Tooth_id, Cost) "
        "Values (4, 6001, 5, 1, 1, 12, 40), (5, 6001, 5, 1, 1, 13, 15.25)"));
    auto f = open();
    f->show();
    // The rows were inserted before the window opened, and it starts on the first of them.
    EXPECT_EQ(intField(*f, "Trans_Id"), 4);
    EXPECT_TRUE(f->HasPicture());
    f->btnNext->click();
    EXPECT_EQ(intField(*f, "Trans_Id"), 5);
    EXPECT_FALSE(f->HasPicture());
    EXPECT_EQ(f->xCustName->text(), QStringLiteral("Huda Saeed"));

    // The answer is queued before the click, because the question is asked and answered while the
    // click is still running.
    messages.queueAnswer(MessageButton::No);
    f->btnDelete->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("This record will be deleted.")));
    EXPECT_EQ(count(QStringLiteral("DentalLabTrans")), 2);
    messages.queueAnswer(MessageButton::Yes);
    f->btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("DentalLabTrans"), QStringLiteral("Trans_Id = 5")), 0);
    EXPECT_EQ(count(QStringLiteral("DentalLabTrans")), 1);
    EXPECT_EQ(f->db().RecordCount(), 1);

    // An edit closed unsaved is asked about; No keeps the window editing.
    f->btnPrior->click();
    // Typing alone moves the row from Browse to Edit; no edit button is pressed.
    QTest::keyClicks(f->xRemarks, QStringLiteral("late"));
    ASSERT_EQ(f->db().State(), DataSetState::Edit);
    messages.queueAnswer(MessageButton::No);
    EXPECT_FALSE(f->close());
    EXPECT_EQ(f->db().State(), DataSetState::Edit);
    messages.queueAnswer(MessageButton::Yes);
    EXPECT_TRUE(f->close());
    // Coalesce turns a null remark into an empty string. The typed text must not have reached the
    // table, since Yes closes the window without saving.
    EXPECT_EQ(value(QStringLiteral("Select Coalesce(Remarks, '') From DentalLabTrans Where Trans_Id = 4")).toString(),
              QString());
}

TEST_F(TeethTransactions, TheRightsOfDentalTransAndTheCommand)
{
    ASSERT_NO_FATAL_FAILURE(expectOneWindowUnderTheOpenRight("Dental_Trans", QStringLiteral("LoadTeethTransactions"),
                                                             QStringLiteral("LoadTeethTransactions"),
                                                             QStringLiteral("TeethTransactions")));
    run(QStringLiteral(
        "Insert Into DentalLabTrans (Trans_Id, Cust_ID, Ref_doctor_ID, Lab_ID, Techn_Id, Tooth_id, Cost) "
        "Values (4, 6001, 5, 1, 1, 12, 40)"));
    auto f = open();
    messages.clear();
    f->btnAdd->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Sorry, you are not permitted to add."));
    // SetPatient is called directly and not through a button, so RunGuarded wraps it and the
    // refusal can be read from the messages.
    RunGuarded([&] { f->SetPatient(6001); });
    EXPECT_EQ(messages.lastText(), QStringLiteral("Sorry, you are not permitted to edit."));
    EXPECT_EQ(f->db().State(), DataSetState::Browse);
    // Yes is queued so that the missing right, and not a declined question, is what keeps the row.
    messages.queueAnswer(MessageButton::Yes);
    f->btnDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Sorry, you are not permitted to delete."));
    EXPECT_EQ(count(QStringLiteral("DentalLabTrans")), 1);
}

TEST_F(TeethTransactions, Screenshots)
{
    ToolkitStart::run();
    // Date and time are fixed, with 930 meaning 9:30, so the screenshots do not change with the
    // clock.
    run(QStringLiteral("Insert Into DentalLabTrans (Trans_Id, Trans_date, Trans_Time, Cust_ID, Ref_doctor_ID, Lab_ID, "
                       "Techn_Id, Tooth_id, Remarks, Cost) Values (4, 20260307, 930, 6001, 5, 1, 1, 12, "
                       "'Crown, shade A2', 40.5)"));
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        // The direction is set before the window is created, and arabic also serves as the index:
        // shots[0] is English, shots[1] Arabic.
        Vel::SetAppRightToLeft(arabic);
        auto f = open();
        f->show();
        EXPECT_EQ(f->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(f->xCustName->text(), arabic ? QStringLiteral("هدى سعيد") : QStringLiteral("Huda Saeed"));
        shots[arabic] = f->grab().toImage();
        EXPECT_TRUE(shots[arabic].save(testsupport::screenshotFolder()
                                       + QStringLiteral("/Dental_Trans-%1.png").arg(arabic ? "ar" : "en")));
    }
    // The direction belongs to the whole application, so it is put back for tests that run later
    // in the same process and expect English names.
    Vel::SetAppRightToLeft(false);
    EXPECT_NE(shots[0], shots[1]);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

} // namespace
