// The X-ray and ultrasound report forms against the real server: a new
// report cancelled before its first save closes and a cancelled patient pick
// opens nothing; a missing doctor or radiologist gives message 16 or 17 and
// keeps the text; two windows saving new reports get numbers of their own
// and keep both texts, also past a number another workstation took; a voided
// report shows "This record is deleted." and refuses edits and a second void,
// each form asking the right and the voided state in its own order; the
// ultrasound memos take no more than their column holds; prints 433 and 439
// of a voided report; screenshots in both languages.
#include "DiagnosticsOnServer.h"

#include "client/diagnostics/DbMemo.h"
#include "client/diagnostics/Rep_433.h"
#include "client/diagnostics/Rep_439.h"
#include "client/diagnostics/UltraSound.h"
#include "client/diagnostics/X_Rays.h"
#include "client/patients/Cust_Select.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QFileInfo>
#include <QImage>
#include <QPointer>

using diagnostics::DiagnosticKind;

namespace {

class RadiologyForms : public DiagnosticsOnServer
{
protected:
    // A new form of the kind for patient 6001, opened.
    std::unique_ptr<TRadiologyForm> newForm(DiagnosticKind kind, int number = 0)
    {
        // Number 0 starts a new report, which opens in the Insert state; another number opens the
        // stored report of that number. The tests hold both kinds by their base class, so one loop
        // can drive either form.
        std::unique_ptr<TRadiologyForm> f;
        if (kind == DiagnosticKind::XRay)
            f = std::make_unique<TvelRaysForm>(number, Currency(6001));
        else
            f = std::make_unique<TUltraSoundForm>(number, Currency(6001));
        // An ASSERT cannot be used in a function that returns a value, so a failed opening is
        // recorded as a failure and the form is returned all the same.
        EXPECT_TRUE(f->Open()) << messages.lastText().toStdString();
        return f;
    }
    // The form's first memo: the X-ray's report, the ultrasound's liver.
    static TDbMemo *memo(TRadiologyForm &f)
    {
        if (auto *x = dynamic_cast<TvelRaysForm *>(&f))
            return x->xReport;
        // The cast needs no check, because newForm makes only the two kinds and the X-ray was
        // ruled out above.
        return static_cast<TUltraSoundForm &>(f).Memos[0];
    }
    // Names the column in which the memo chosen by memo() is stored. The two must change together,
    // or the tests would type into one field and read back another.
    static QString textColumn(DiagnosticKind kind)
    {
        return kind == DiagnosticKind::XRay ? QStringLiteral("Report") : QStringLiteral("Liver");
    }
    static QString table(DiagnosticKind kind) { return diagnostics::RadiologyTable(kind); }
    // Writes the row straight into the database, past the forms and their rules, so it can stand
    // for another workstation's report or one voided earlier. It uses the fixture's patient 6001
    // and doctors 5 and 6, and the number must still be free in that table.
    void storeReport(DiagnosticKind kind, int id, bool deleted)
    {
        run(QStringLiteral("Insert Into %1 (Trans_Id, Trans_date, Cust_ID, Ref_Doctor_ID, Rad_Doctor_Id, %2, Deleted) "
                           "Values (?, 20260301, 6001, 5, 6, 'kept text', ?)")
                .arg(table(kind), textColumn(kind)),
            {id, deleted ? 1 : 0});
    }
};

constexpr DiagnosticKind kinds[] = {DiagnosticKind::XRay, DiagnosticKind::UltraSound};

TEST_F(RadiologyForms, ANewReportCancelledClosesAndACancelledPatientPickOpensNothing)
{
    for (DiagnosticKind kind : kinds) {
        SCOPED_TRACE(int(kind));
        // The form will delete itself on closing, so the unique_ptr has to give it up or it would
        // be deleted twice. The QPointer becomes null when the form is gone, which is how the test
        // sees it close.
        QPointer<TRadiologyForm> f = newForm(kind).release();
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
        EXPECT_EQ(f->db().State(), DataSetState::Insert);
        EXPECT_EQ(f->db().FieldByName(QStringLiteral("Cust_ID")).AsCurrency(), Currency(6001));
        EXPECT_EQ(f->db().FieldByName(QStringLiteral("CustName")).AsString(), QStringLiteral("هدى سعيد"));
        EXPECT_EQ(f->xCustName->text(), QStringLiteral("هدى سعيد"));
        // Some text is typed first, so the cancel has a real draft to throw away.
        QTest::keyClicks(memo(*f), QStringLiteral("draft"));
        f->btnCancel->click();
        // Qt puts off the deletion of a closed window to the event loop, so the test keeps
        // processing events for up to 10 seconds instead of checking at once.
        QTRY_VERIFY_WITH_TIMEOUT(f.isNull(), 10000);
        EXPECT_EQ(count(table(kind)), 0);
    }

    const int before = windowsOf<TRadiologyForm>();
    // The answer to the picker is set up before the call, because ShowXRays does not return while
    // the modal dialog is open. The timer fires inside the dialog's own event loop and rejects it
    // there.
    onModal<TCustSelectForm>([](TCustSelectForm &picker) { picker.reject(); });
    ShowXRays(0, Currency());
    onModal<TCustSelectForm>([](TCustSelectForm &picker) { picker.reject(); });
    ShowUltraSound(0, Currency());
    // Windows are compared with the count taken before, so one left open elsewhere does not
    // matter. The silence checked next shows that a cancelled pick is not treated as an error.
    EXPECT_EQ(windowsOf<TRadiologyForm>(), before);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(RadiologyForms, AMissingDoctorOrRadiologistIsRefusedAndKeepsTheText)
{
    for (DiagnosticKind kind : kinds) {
        SCOPED_TRACE(int(kind));
        messages.clear();
        auto f = newForm(kind);
        QTest::keyClicks(memo(*f), QStringLiteral("Normal study"));
        // Both doctors are missing at this save, and only the first is named. The radiologist's
        // message comes at the next save, once the referring doctor has been chosen.
        f->btnSave->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("Reference Doctor name not correct."));
        EXPECT_EQ(f->db().State(), DataSetState::Insert);
        choose(f->cbRefDoctor, 5);
        f->btnSave->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("Invalid Radiologist name."));
        // One message for each refused save. After both refusals the typed text is still in the
        // memo and nothing has reached the table.
        EXPECT_EQ(messages.count(), 2);
        EXPECT_EQ(memo(*f)->toPlainText(), QStringLiteral("Normal study"));
        EXPECT_EQ(count(table(kind)), 0);
        choose(f->cbRadDoctor, 6);
        f->btnSave->click();
        // The count is still 2, so the third save went through without a message of its own.
        EXPECT_EQ(messages.count(), 2) << messages.lastText().toStdString();
        EXPECT_EQ(f->db().State(), DataSetState::Browse);
        // The refused saves used up no number. Each kind has its own table, so both passes of the
        // loop expect report 1.
        EXPECT_EQ(f->ReportNumber(), 1);
        EXPECT_EQ(
            value(QStringLiteral("Select %1 From %2 Where Trans_Id = 1").arg(textColumn(kind), table(kind))).toString(),
            QStringLiteral("Normal study"));
        // The form stores the logged-in user with the report, though the test never enters one.
        EXPECT_EQ(value(QStringLiteral("Select User_ID From %1 Where Trans_Id = 1").arg(table(kind))).toInt(), adminId);
        EXPECT_EQ(value(QStringLiteral("Select Rad_Doctor_Id From %1 Where Trans_Id = 1").arg(table(kind))).toInt(), 6);
    }
}

TEST_F(RadiologyForms, TwoWindowsSavingNewReportsKeepBothUnderNumbersOfTheirOwn)
{
    for (DiagnosticKind kind : kinds) {
        SCOPED_TRACE(int(kind));
        // Both windows open while the table is still empty, so a number fixed at opening would be
        // the same for both.
        auto first = newForm(kind);
        auto second = newForm(kind);
        for (TRadiologyForm *f : {first.get(), second.get()}) {
            choose(f->cbRefDoctor, 5);
            choose(f->cbRadDoctor, 6);
        }
        QTest::keyClicks(memo(*first), QStringLiteral("first text"));
        QTest::keyClicks(memo(*second), QStringLiteral("second text"));
        // Another workstation saved report 1 after both windows opened.
        storeReport(kind, 1, false);
        first->btnSave->click();
        second->btnSave->click();
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        // The number is settled at saving: 1 is taken by then, so the first window gets 2 and the
        // second 3.
        EXPECT_EQ(first->ReportNumber(), 2);
        EXPECT_EQ(second->ReportNumber(), 3);
        EXPECT_EQ(
            value(QStringLiteral("Select %1 From %2 Where Trans_Id = 2").arg(textColumn(kind), table(kind))).toString(),
            QStringLiteral("first text"));
        EXPECT_EQ(
            value(QStringLiteral("Select %1 From %2 Where Trans_Id = 3").arg(textColumn(kind), table(kind))).toString(),
            QStringLiteral("second text"));
        // The stored report and the two new ones make three rows, so no save wrote over another.
        EXPECT_EQ(count(table(kind)), 3);
    }
}

TEST_F(RadiologyForms, AVoidedReportRefusesEditsAndASecondVoid)
{
    for (DiagnosticKind kind : kinds) {
        SCOPED_TRACE(int(kind));
        messages.clear();
        storeReport(kind, 4, false);
        auto f = newForm(kind, 4);
        // A label counts as visible only while its window is shown, so without this call the check
        // after the void would fail whatever the form did.
        f->show();
        EXPECT_FALSE(f->lbDeletedStatus->isVisible());
        f->btnDelete->click();
        // No answer was queued and no message came, so voiding a report asks no question.
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        // Voiding sets a flag and keeps the row, which is why the report can still be shown and
        // printed.
        EXPECT_TRUE(value(QStringLiteral("Select Deleted From %1 Where Trans_Id = 4").arg(table(kind))).toBool());
        EXPECT_TRUE(f->lbDeletedStatus->isVisible());
        EXPECT_EQ(f->lbDeletedStatus->text(), QStringLiteral("This record is deleted."));

        // The first key typed in a memo makes the form try to go into editing. The refusal leaves
        // the dataset in Browse and the letter out of the text.
        QTest::keyClicks(memo(*f), QStringLiteral("x"));
        EXPECT_EQ(messages.lastText(), QStringLiteral("This record has been deleted, you can't change record."));
        EXPECT_EQ(f->db().State(), DataSetState::Browse);
        EXPECT_EQ(memo(*f)->toPlainText(), QStringLiteral("kept text"));
        f->btnDelete->click();
        // One message for the refused key and one for the refused second void.
        EXPECT_EQ(messages.count(), 2);
        EXPECT_EQ(messages.lastText(), QStringLiteral("This record has been deleted, you can't change record."));
        EXPECT_EQ(
            value(QStringLiteral("Select %1 From %2 Where Trans_Id = 4").arg(textColumn(kind), table(kind))).toString(),
            QStringLiteral("kept text"));
        run(QStringLiteral("Delete From %1").arg(table(kind)));
    }
}

TEST_F(RadiologyForms, EachFormAsksTheEditRightAndTheVoidedStateInItsOwnOrder)
{
    // Both screens may open and add but not edit or delete, so each case below meets a missing
    // right, with or without a voided report on top.
    allow("X_Rays", true, true, false, false);
    allow("UltraSound", true, true, false, false);
    struct Case
    {
        DiagnosticKind kind;
        bool voided;
        const char *message;
    };
    // The X-ray form gives the same answer whether the report is voided or not, because it asks
    // the right first. The ultrasound asks the voided state first and has its own wording for the
    // missing right.
    const Case cases[] = {
        {DiagnosticKind::XRay, true, "You do not have permission to do this task"},
        {DiagnosticKind::XRay, false, "You do not have permission to do this task"},
        {DiagnosticKind::UltraSound, true, "This record has been deleted, you can't change record."},
        {DiagnosticKind::UltraSound, false, "You don't have permition to edit."},
    };
    int id = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The number goes up before each use, so the four cases store reports 11 to 14 and never
        // share one.
        storeReport(c.kind, ++id, c.voided);
        auto f = newForm(c.kind, id);
        QTest::keyClicks(memo(*f), QStringLiteral("x"));
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(f->db().State(), DataSetState::Browse);
        f->btnDelete->click();
        // For deleting, both forms ask the right before the voided state: even the voided reports
        // get this message.
        EXPECT_EQ(messages.lastText(), QStringLiteral("You don't have permition to delete."));
    }
}

TEST_F(RadiologyForms, UltrasoundMemosTakeNoMoreThanTheirColumn)
{
    auto f = newForm(DiagnosticKind::UltraSound);
    auto &u = static_cast<TUltraSoundForm &>(*f);
    choose(f->cbRefDoctor, 5);
    choose(f->cbRadDoctor, 6);
    QTest::keyClicks(u.Memos[7], QString(195, u'a'));
    // Only 5 of these 9 letters fit after the 195 already typed, so the text ends in bcdef at 200
    // characters and the rest is dropped.
    QTest::keyClicks(u.Memos[7], QStringLiteral("bcdefghij"));
    EXPECT_EQ(u.Memos[7]->toPlainText().size(), 200);
    u.Memos[2]->setFocus();
    // The text goes in as one block instead of key by key, so the limit must hold on this path
    // too: 250 characters are cut to 200.
    u.Memos[2]->insertPlainText(QString(250, u'k'));
    EXPECT_EQ(u.Memos[2]->toPlainText().size(), 200);
    f->btnSave->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // The database holds exactly what the memo showed. Memos[7] is stored in Conclutions and
    // Memos[2] in Lf_Kidney, so a change in the order of the memos would show here.
    EXPECT_EQ(value(QStringLiteral("Select Conclutions From UltraSoundTrans Where Trans_Id = 1")).toString(),
              QString(195, u'a') + QStringLiteral("bcdef"));
    EXPECT_EQ(value(QStringLiteral("Select Len(Lf_Kidney) From UltraSoundTrans Where Trans_Id = 1")).toInt(), 200);
}

TEST_F(RadiologyForms, PrintsOfAVoidedReportShowItsStatePatientAndDoctors)
{
    // Both reports are stored as voided, so every print below must carry the voided text in its
    // own language.
    storeReport(DiagnosticKind::XRay, 7, true);
    storeReport(DiagnosticKind::UltraSound, 8, true);
    struct Case
    {
        std::function<void()> print;
        const char *file;
        bool arabic;
        std::vector<QString> shows;
    };
    // The fixture's patient was born 14 months and a few days ago, hence the age 1,2 in either
    // language. The names follow the language as well: the same doctor 5 is Dr. Ahmad Salem in
    // English and appears under the Arabic name in the other prints.
    const Case cases[] = {
        {[] { PrintRep433(7); },
         "433.json",
         false,
         {QStringLiteral("This record id Deleted"), QStringLiteral("Sex: Female"), QStringLiteral("Age: 1,2Year"),
          QStringLiteral("Ref. doctor: Dr. Ahmad Salem"), QStringLiteral("Radiologist: Dr. Mona Ali"),
          QStringLiteral("Patient: Huda Saeed"), QStringLiteral("kept text"), QStringLiteral("Report no.: 7")}},
        {[] { PrintRep439(8); },
         "439.json",
         false,
         {QStringLiteral("This record id Deleted"), QStringLiteral("Sex: Female"), QStringLiteral("Liver:"),
          QStringLiteral("kept text"), QStringLiteral("Radiologist: Dr. Mona Ali")}},
        {[] { PrintRep433(7); },
         "433.json",
         true,
         {QStringLiteral("هذا السند ملغى"), QStringLiteral("الجنس: أنثى"), QStringLiteral("العمر: 1,2 عام"),
          QStringLiteral("الطبيب المحول: د. أحمد سالم"), QStringLiteral("المريض: هدى سعيد")}},
        {[] { PrintRep439(8); },
         "439.json",
         true,
         {QStringLiteral("هذا السند ملغى"), QStringLiteral("طبيب الأشعة: د. منى علي")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.arabic ? " ar" : " en"));
        // The language has to be set before the print runs, because the report takes its texts and
        // names from it.
        Vel::SetAppRightToLeft(c.arabic);
        outputs.clear();
        c.print();
        // The checks below read outputs[0], so a print that produced nothing must stop the test
        // here and show the last message.
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(outputs[0].kind, QStringLiteral("preview"));
        EXPECT_EQ(outputs[0].file, QString::fromLatin1(c.file));
        EXPECT_EQ(outputs[0].printer, QStringLiteral("Reports"));
        // The texts of all the pages are searched together, so a label may move on the page
        // without breaking the test.
        const QString all = texts(outputs[0].pages);
        for (const QString &s : c.shows)
            EXPECT_TRUE(all.contains(s)) << s.toStdString() << "\n" << all.toStdString();
        EXPECT_TRUE(ReportOutput::pageImage(outputs[0].pages.pages.front(), 4)
                        .save(testsupport::screenshotFolder()
                              + QStringLiteral("/Rep_%1-%2.png")
                                    .arg(QFileInfo(outputs[0].file).baseName(), c.arabic ? "ar" : "en")));
    }
    // Later tests in the same process would otherwise start in Arabic.
    Vel::SetAppRightToLeft(false);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();

    // Without the Open right of the print nothing happens, silently.
    allow("Rep_433", false, true, true, true);
    outputs.clear();
    PrintRep433(7);
    EXPECT_TRUE(outputs.empty());
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(RadiologyForms, AMissingTemplateLeavesTheBuiltInLayout)
{
    storeReport(DiagnosticKind::XRay, 7, false);
    // The folder of the templates is pointed at a name under the test's home folder that holds
    // none, so the load has to fail.
    CurrentReportEnvironment().reportsPath = home.file(QStringLiteral("NoReports")) + u'/';
    PrintRep433(7);
    // The failed load gives a message but does not stop the print: one output still comes, with
    // the report's number on it.
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Can't load report file.")))
        << messages.lastText().toStdString();
    EXPECT_TRUE(texts(outputs[0].pages).contains(QStringLiteral("Report no.: 7")));
}

TEST_F(RadiologyForms, Screenshots)
{
    ToolkitStart::run();
    storeReport(DiagnosticKind::UltraSound, 3, true);
    run(QStringLiteral("Update UltraSoundTrans Set Gall_bladder = 'Normal size, no stones', Conclutions = "
                       "'Normal abdominal ultrasound' Where Trans_Id = 3"));
    // The first index is the language, with false as 0 for English, and the second the kind, with
    // 1 for the ultrasound.
    QImage shots[2][2];
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        for (DiagnosticKind kind : kinds) {
            // The ultrasound shows the stored, voided report 3 with its texts, while the X-ray
            // shows a new, empty form.
            auto f = kind == DiagnosticKind::UltraSound ? newForm(kind, 3) : newForm(kind);
            f->show();
            const QString name =
                kind == DiagnosticKind::UltraSound ? QStringLiteral("UltraSound") : QStringLiteral("X_Rays");
            QImage image = f->grab().toImage();
            EXPECT_TRUE(image.save(testsupport::screenshotFolder()
                                   + QStringLiteral("/%1-%2.png").arg(name, arabic ? "ar" : "en")));
            EXPECT_EQ(f->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
            shots[arabic][kind == DiagnosticKind::UltraSound] = image;
        }
    }
    Vel::SetAppRightToLeft(false);
    // Each form is compared with itself in the other language. Equal pictures would mean that
    // switching to Arabic changed nothing on the screen.
    EXPECT_NE(shots[0][0], shots[1][0]);
    EXPECT_NE(shots[0][1], shots[1][1]);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

} // namespace
