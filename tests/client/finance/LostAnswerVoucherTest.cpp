// The collecting voucher window against the application server through a
// proxy that loses the server's answers, driven offscreen: a save whose
// answer is lost is sent again under its request id and shown saved, one
// voucher; when the server cannot be reached the user is told in the
// interface language, the input stays, and pressing Save again makes no
// second voucher.
#include "client/finance/VouchersOnServer.h"

#include "client/finance/Voucher_Collect.h"
#include "client/services/MoneyServiceClient.h"
#include "support/AnswerDroppingProxy.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QTest>

using namespace financetest;

namespace {

class LostAnswerVoucher : public VouchersOnServer
{
protected:
    void SetUp() override
    {
        serverOptions.allowPlain = true; // the proxy talks plain to the server
        VouchersOnServer::SetUp();
        if (HasFatalFailure())
            return;
        proxy = std::make_unique<testsupport::AnswerDroppingProxy>(server->tcpPort());
        testsupport::ConnectAsAdmin(dm, proxy->port(), 10000, messages);
        invoice(1, 1, "146", "0");
        ASSERT_NO_FATAL_FAILURE(debit(Patient, "146"));
    }

    // A new voucher on the invoice with the amount typed.
    std::unique_ptr<TVoucherCollect> typed(const char *amount)
    {
        auto form = std::make_unique<TVoucherCollect>(1, 1, 0, Currency(-1));
        if (!form->Open())
            return nullptr;
        form->show();
        form->xCredits->setFocus();
        form->xCredits->selectAll();
        QTest::keyClicks(form->xCredits, QString::fromLatin1(amount));
        return form;
    }
    Field &field(TVoucherForm &form, const char *name) { return form.db().FieldByName(QString::fromLatin1(name)); }

    std::unique_ptr<testsupport::AnswerDroppingProxy> proxy;
};

TEST_F(LostAnswerVoucher, ASaveWhoseAnswerIsLostIsShownSavedOnce)
{
    auto form = typed("60");
    ASSERT_TRUE(form) << messages.lastText().toStdString();
    proxy->dropAnswersOf(QStringLiteral("TMoneyService.SaveVoucher"));
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(proxy->dropped(), 1);
    EXPECT_EQ(voucherCount(0), 1);
    EXPECT_EQ(amountOf(1, 1), Currency(60));
    EXPECT_EQ(custMonth(Patient, today), (Month{Currency(146), Currency(60)}));
    EXPECT_EQ(cashMonth(today), (Month{Currency(60), Currency()}));
    ASSERT_EQ(form->db().State(), DataSetState::Browse);
    EXPECT_EQ(form->xTrans_id->text(), QStringLiteral("1"));
    EXPECT_EQ(field(*form, "Credits").AsCurrency(), Currency(60));
}

TEST_F(LostAnswerVoucher, WhenTheServerCannotBeReachedTheInputStaysAndSavingAgainMakesNoSecondVoucher)
{
    int saved = 0;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        auto form = typed("20");
        ASSERT_TRUE(form) << messages.lastText().toStdString();
        proxy->dropAnswersOf(QStringLiteral("TMoneyService.SaveVoucher"), 2);
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
        EXPECT_EQ(messages.lastText(), UnansweredSaveText(arabic));
        EXPECT_EQ(form->db().State(), DataSetState::Insert) << "the input stays";
        EXPECT_EQ(field(*form, "Credits").AsCurrency(), Currency(20));
        ++saved;
        EXPECT_EQ(voucherCount(0), saved) << "the server had saved";

        messages.clear();
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_EQ(voucherCount(0), saved) << "saved again: no second voucher";
        ASSERT_EQ(form->db().State(), DataSetState::Browse);
        EXPECT_EQ(form->xTrans_id->text(), QString::number(saved));
        EXPECT_EQ(amountOf(1, 1), Currency(20 * saved));
    }
    Vel::SetAppRightToLeft(false);
}

} // namespace
