// The new-patient form against the application server through a proxy that
// loses the server's answers, driven offscreen in English and Arabic: a save
// whose answer is lost is sent again under its request id, and the form
// shows the patient the server saved, who is on file once; when both
// answers are lost the input stays, and pressing Save again saves no second
// patient.
#include "PatientsOnServer.h"

#include "client/core/SaveUnanswered.h"
#include "client/patients/Cust_New.h"
#include "client/patients/PatientFile.h"
#include "platform/dataset/ClientDataSet.h"
#include "support/AnswerDroppingProxy.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/TveldbText.h"

#include <QTest>

namespace {

class LostAnswerPatient : public PatientsOnServer
{
protected:
    void SetUp() override
    {
        serverOptions.allowPlain = true; // the proxy talks plain to the server
        PatientsOnServer::SetUp();
        if (HasFatalFailure())
            return;
        proxy = std::make_unique<testsupport::AnswerDroppingProxy>(server->tcpPort());
        testsupport::ConnectAsAdmin(dm, proxy->port(), 10000, messages);
    }

    std::unique_ptr<testsupport::AnswerDroppingProxy> proxy;
};

TEST_F(LostAnswerPatient, ASaveWhoseAnswerIsLostShowsThePatientSavedOnce)
{
    patient(1, 1, 57, QStringLiteral("Omar Saad"));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        messages.clear();
        TCustNew form;
        form.file().Today = [] { return QDate(2026, 6, 14); };
        ASSERT_TRUE(form.Open()) << messages.lastText().toStdString();
        form.show();
        const QString number = form.lbCust_id->text();
        const QString name = arabic ? QStringLiteral("سالم عمر") : QStringLiteral("Salem Omar");
        form.file().xCust_name->setFocus();
        for (const QChar letter : name) // Arabic letters have no key of their own in QTest
            QTest::sendKeyEvent(QTest::Click, form.file().xCust_name, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        ASSERT_EQ(form.file().xCust_name->text(), name);

        const int before = patients();
        proxy->dropAnswersOf(QStringLiteral("TPatientService.SavePatient"));
        QTest::mouseClick(form.file().btnSave, Qt::LeftButton);
        EXPECT_EQ(proxy->dropped(), arabic ? 2 : 1);
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_EQ(patients(), before + 1) << "saved once";
        EXPECT_EQ(form.result(), QDialog::Accepted);
        const qint64 saved = form.SavedCustId().units();
        EXPECT_EQ(QString::number(saved), number) << "the number the form proposed";
        EXPECT_EQ(form.lbCust_id->text(), number);
        EXPECT_EQ(count(QStringLiteral("Customers"), QStringLiteral("Cust_name = '%1'").arg(name)), 1);
        EXPECT_EQ(whole(QStringLiteral("Select File_id From Customers Where Cust_id = ?"), {saved}),
                  form.file().xFile_id->text().toLongLong());
        shoot(form, "CustNewLostAnswer", arabic);
    }
}

TEST_F(LostAnswerPatient, WhenBothAnswersAreLostTheInputStaysAndSavingAgainMakesNoSecondPatient)
{
    TCustNew form;
    form.file().Today = [] { return QDate(2026, 6, 14); };
    ASSERT_TRUE(form.Open()) << messages.lastText().toStdString();
    form.show();
    form.file().xCust_name->setFocus();
    QTest::keyClicks(form.file().xCust_name, QStringLiteral("Salem Omar"));
    proxy->dropAnswersOf(QStringLiteral("TPatientService.SavePatient"), 2);
    QTest::mouseClick(form.file().btnSave, Qt::LeftButton);
    EXPECT_EQ(proxy->dropped(), 2);
    EXPECT_EQ(messages.count(), 1) << "the user is told";
    EXPECT_TRUE(messages.lastText().contains(UnansweredSaveText(false))) << messages.lastText().toStdString();
    EXPECT_NE(form.db().State(), DataSetState::Browse) << "the input stays";
    EXPECT_EQ(form.file().xCust_name->text(), QStringLiteral("Salem Omar"));
    EXPECT_EQ(patients(), 1) << "the server had saved";

    // The name is on file now (the server saved it): the form asks, the user goes on.
    messages.clear();
    messages.queueAnswer(MessageButton::Yes);
    QTest::mouseClick(form.file().btnSave, Qt::LeftButton);
    EXPECT_EQ(messages.count(), 1) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("The patient's name already exists")))
        << messages.lastText().toStdString();
    EXPECT_EQ(patients(), 1) << "saved again: no second patient";
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(whole(QStringLiteral("Select Cust_id From Customers")), form.SavedCustId().units());
}

} // namespace
