// The new-patient form against the application server through a proxy that
// loses the server's answers, driven offscreen in English and Arabic: a save
// whose answer is lost is sent again under its request id, and the form
// shows the patient the server saved, who is on file once.
#include "PatientsOnServer.h"

#include "client/patients/Cust_New.h"
#include "client/patients/PatientFile.h"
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

} // namespace
