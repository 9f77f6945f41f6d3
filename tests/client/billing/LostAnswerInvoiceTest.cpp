// The cash invoice editor against the application server through a proxy
// that loses the server's answers, the window driven offscreen: a first
// payment whose answer is lost is sent again under its request id and shown
// saved, with one collecting voucher; when the server cannot be reached the
// user is told in the interface language, the amount typed stays, and
// pressing Save again makes no second voucher.
#include "NormalInvoiceOnServer.h"

#include "client/services/MoneyServiceClient.h"
#include "toolkit/TveldbEdit.h"
#include "support/AnswerDroppingProxy.h"

#include <QTest>

namespace {

using namespace invoicetest;

class LostAnswerInvoice : public NormalInvoiceOnServer
{
protected:
    void SetUp() override
    {
        serverOptions.allowPlain = true; // the proxy talks plain to the server
        NormalInvoiceOnServer::SetUp();
        if (HasFatalFailure())
            return;
        proxy = std::make_unique<testsupport::AnswerDroppingProxy>(server->tcpPort());
        testsupport::ConnectAsAdmin(dm, proxy->port(), 10000, messages);
    }

    // A saved invoice of A and B (146 due) with the amount paid typed.
    TEditNormalInvoiceForm *invoiceWithAmountTyped(const char *amount)
    {
        TEditNormalInvoiceForm *form = openNew(ClassPatient);
        if (!form)
            return nullptr;
        addLine(*form, A);
        addLine(*form, B);
        form->xAmount->setFocus();
        form->xAmount->selectAll();
        QTest::keyClicks(form->xAmount, QString::fromLatin1(amount));
        return form;
    }
    // Enter in the amount box saves the header with its first payment.
    void pressEnter(TEditNormalInvoiceForm &form) { QTest::keyClick(form.xAmount, Qt::Key_Return); }
    void pressSave(TEditNormalInvoiceForm &form) { QTest::mouseClick(form.btnSave, Qt::LeftButton); }

    std::unique_ptr<testsupport::AnswerDroppingProxy> proxy;
};

TEST_F(LostAnswerInvoice, AFirstPaymentWhoseAnswerIsLostIsShownSavedOnce)
{
    TEditNormalInvoiceForm *form = invoiceWithAmountTyped("146");
    ASSERT_TRUE(form);
    ASSERT_FALSE(HasFatalFailure());
    const int bill = billIdOf(*form);
    proxy->dropAnswersOf(QStringLiteral("TMoneyService.SaveInvoice"));
    const int shown = messages.count();
    pressEnter(*form);
    EXPECT_EQ(messages.count(), shown) << messages.lastText().toStdString();
    EXPECT_EQ(proxy->dropped(), 1);
    EXPECT_EQ(count(QStringLiteral("Vouchers")), 1);
    EXPECT_EQ(headerMoney(bill, "Amount"), Currency(146));
    EXPECT_EQ(patientLedger(ClassPatient), std::make_pair(Currency(146), Currency(146)));
    EXPECT_EQ(form->Header().State(), DataSetState::Browse);
    EXPECT_EQ(form->Header().FieldByName(QStringLiteral("Amount")).AsCurrency(), Currency(146));
    EXPECT_TRUE(form->xAmount->isReadOnly()) << "shown as the server holds it: paid, with its receipt";
    EXPECT_EQ(calls.count(QStringLiteral("PrintRep503Voucher 1|1|0|0")), 1) << calls.join(u',').toStdString();
}

TEST_F(LostAnswerInvoice, WhenTheServerCannotBeReachedTheAmountStaysAndSavingAgainMakesNoSecondVoucher)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        TEditNormalInvoiceForm *form = invoiceWithAmountTyped("100");
        ASSERT_TRUE(form);
        ASSERT_FALSE(HasFatalFailure());
        const int bill = billIdOf(*form);
        const int vouchers = count(QStringLiteral("Vouchers"));
        proxy->dropAnswersOf(QStringLiteral("TMoneyService.SaveInvoice"), 2);
        pressEnter(*form);
        EXPECT_EQ(messages.lastText(), UnansweredSaveText(arabic));
        EXPECT_EQ(form->Header().State(), DataSetState::Edit) << "the input stays";
        EXPECT_EQ(form->Header().FieldByName(QStringLiteral("Amount")).AsCurrency(), Currency(100));
        EXPECT_EQ(count(QStringLiteral("Vouchers")), vouchers + 1) << "the server had saved";

        const int shown = messages.count();
        pressSave(*form);
        EXPECT_EQ(messages.count(), shown) << messages.lastText().toStdString();
        EXPECT_EQ(count(QStringLiteral("Vouchers")), vouchers + 1) << "saved again: no second voucher";
        EXPECT_EQ(headerMoney(bill, "Amount"), Currency(100));
        EXPECT_EQ(form->Header().State(), DataSetState::Browse);
        EXPECT_TRUE(form->xAmount->isReadOnly());
        form->close();
    }
}

} // namespace
