// The medical history screen against the application server through a
// proxy that loses the server's answers, driven offscreen by key and mouse
// in English and Arabic: a new record whose answer is lost once is saved
// once and shown; when both answers are lost the user is told in the
// interface language, the typed record stays, and pressing Save again
// makes no second record.
#include "PatientsOnServer.h"

#include "client/core/SaveUnanswered.h"
#include "client/patients/Pat_History.h"
#include "support/AnswerDroppingProxy.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelSpeedButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

class LostAnswerHistory : public PatientsOnServer
{
protected:
    void SetUp() override
    {
        serverOptions.allowPlain = true; // the proxy talks plain to the server
        PatientsOnServer::SetUp();
        if (HasFatalFailure())
            return;
        patient(1001, 1, 12, QStringLiteral("أحمد"), QStringLiteral("Ahmad"));
        proxy = std::make_unique<testsupport::AnswerDroppingProxy>(server->tcpPort());
        testsupport::ConnectAsAdmin(dm, proxy->port(), 10000, messages);
    }
    void TearDown() override
    {
        Vel::SetAppRightToLeft(false);
        PatientsOnServer::TearDown();
    }

    int records() { return count(QStringLiteral("Cust_Med_History")); }
    // Types into the remarks as a person does (Arabic letters have no key of their own in QTest).
    static void type(TPatHistory &form, const QString &text)
    {
        form.edRemarks->setFocus();
        for (const QChar letter : text)
            QTest::sendKeyEvent(QTest::Click, form.edRemarks, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    }
    QString remarksOf(int row)
    {
        return value(
                   QStringLiteral("Select Remarks From Cust_Med_History Where Cust_id = 1001 And Row_id = %1").arg(row))
            .toString();
    }

    std::unique_ptr<testsupport::AnswerDroppingProxy> proxy;
};

TEST_F(LostAnswerHistory, ALostAnswerSavesOnceAndTwoLostAnswersKeepTheRecordForSavingAgain)
{
    const QString method = QStringLiteral("TPatientService.SaveMedHistory");
    int dropped = 0;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        messages.clear();
        TPatHistory form;
        ASSERT_TRUE(form.OpenFor(1001));
        form.show();
        const int before = records();

        // One answer lost: sent again under its id, saved once, shown.
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        const QString first = arabic ? QStringLiteral("ألم في الركبة") : QStringLiteral("Knee pain");
        type(form, first);
        ASSERT_TRUE(form.Editing());
        proxy->dropAnswersOf(method, 1);
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(proxy->dropped(), dropped += 1);
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_FALSE(form.Editing());
        ASSERT_EQ(records(), before + 1) << "saved once";
        EXPECT_EQ(remarksOf(before + 1), first);
        EXPECT_EQ(form.edRemarks->text(), first) << "the saved record is shown";

        // Both answers lost: the user is told, the record stays typed.
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        const QString second = arabic ? QStringLiteral("صداع") : QStringLiteral("Headache");
        type(form, second);
        proxy->dropAnswersOf(method, 2);
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(proxy->dropped(), dropped += 2);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.lastText(), UnansweredSaveText(arabic));
        EXPECT_TRUE(form.Editing()) << "the input stays";
        EXPECT_EQ(form.edRemarks->text(), second);
        EXPECT_EQ(records(), before + 2) << "the server had saved";
        shoot(form, "PatHistoryLostAnswers", arabic);

        // Saving again, the connection back: answered from the first save.
        messages.clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_FALSE(form.Editing());
        EXPECT_EQ(records(), before + 2) << "no second record";
        EXPECT_EQ(remarksOf(before + 2), second);
        EXPECT_EQ(form.edRemarks->text(), second);
        shoot(form, "PatHistorySavedAgain", arabic);
    }
}

} // namespace
