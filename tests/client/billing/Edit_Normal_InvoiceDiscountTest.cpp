// The discount typed on a cash invoice's header while a line is still
// pending, as the receptionist meets it with keys and the mouse: the footer
// shows what the discount gives, and a save that posts the line (which
// replaces a discount typed on the header by the lines' own) says so before
// it saves. No keeps everything as typed and saves nothing; Yes saves, and
// the footer then shows exactly what the database holds. In English and in
// Arabic; percentages show their fraction.
#include "NormalInvoiceOnServer.h"

#include "platform/base/MoneyDisplay.h"
#include "support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TveldbEdit.h"

#include <QTest>

namespace {

using namespace invoicetest;

class NormalInvoiceDiscount : public NormalInvoiceOnServer
{
protected:
    // A new invoice with service A posted (115 with its VAT) and service B
    // picked for the second line, still pending.
    TEditNormalInvoiceForm *invoiceWithAPendingLine()
    {
        TEditNormalInvoiceForm *form = openNew(PlainPatient);
        if (!form)
            return nullptr;
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            return nullptr;
        pick(*form, A);
        // F12 posts line 1; the picker that opens for the next service takes B.
        ModalAnswer<TFormSelectService> next(choose(B));
        QTest::keyClick(form, Qt::Key_F12);
        if (!waitFor([&] { return next.count() == 1; }))
            return nullptr;
        return form;
    }
    Currency footer(TveldbEdit *box) const { return *Currency::parse(box->text()); }
};

TEST_F(NormalInvoiceDiscount, ASaveThatReplacesTheTypedDiscountSaysSoAndTheFooterIsWhatIsStored)
{
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        messages.clear();
        const Currency ledgerBefore = patientLedger(PlainPatient).first;
        TEditNormalInvoiceForm *form = invoiceWithAPendingLine();
        ASSERT_TRUE(form) << messages.lastText().toStdString();
        const int bill = billIdOf(*form);
        ASSERT_GT(bill, 0);
        ASSERT_EQ(form->Lines().State(), DataSetState::Insert) << "line 2 is pending";
        ASSERT_EQ(form->Lines().FieldByName(QStringLiteral("Proc_id")).AsInteger(), B);

        // Discount % 10, Tab: 10 % of the posted 115.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::mouseClick(form->xDiscPercent, Qt::LeftButton);
        ASSERT_TRUE(form->xDiscPercent->hasFocus());
        form->xDiscPercent->selectAll();
        QTest::keyClicks(form->xDiscPercent, QStringLiteral("10"));
        QTest::keyClick(form->xDiscPercent, Qt::Key_Tab);
        EXPECT_EQ(form->xPat_disc->text(), QStringLiteral("11.50"));
        EXPECT_EQ(form->xDue->text(), QStringLiteral("103.50"));
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        EXPECT_TRUE(
            form->grab().save(testsupport::screenshotFolder()
                              + QStringLiteral("/Edit_Normal_Invoice-discount-%1.png").arg(arabic ? "ar" : "en")));

        // F12, No: nothing is saved and everything stays as typed.
        messages.queueAnswer(MessageButton::No);
        QTest::keyClick(form, Qt::Key_F12);
        ASSERT_EQ(messages.count(), 1);
        const QString question = messages.lastText();
        EXPECT_TRUE(question.contains(QStringLiteral("11.50")) && question.contains(QStringLiteral("0.00")))
            << question.toStdString();
        EXPECT_EQ(question.contains(QStringLiteral("خصم الفاتورة")), arabic) << question.toStdString();
        EXPECT_EQ(question.contains(QStringLiteral("the invoice's discount")), !arabic) << question.toStdString();
        EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_id = %1").arg(bill)), 1);
        EXPECT_EQ(headerMoney(bill, "Pat_disc"), Currency());
        EXPECT_EQ(form->Lines().State(), DataSetState::Insert);
        EXPECT_EQ(form->xPat_disc->text(), QStringLiteral("11.50"));

        // F12, Yes: the line is saved and the discount goes, as the question said.
        messages.clear();
        messages.queueAnswer(MessageButton::Yes);
        {
            ModalAnswer<TFormSelectService> next([](TFormSelectService &p) { p.reject(); });
            QTest::keyClick(form, Qt::Key_F12);
            ASSERT_TRUE(waitFor([&] { return next.count() == 1; })) << messages.lastText().toStdString();
        }
        ASSERT_EQ(messages.count(), 1) << "only the question";
        EXPECT_EQ(count(QStringLiteral("Bills_b"), QStringLiteral("Bill_id = %1").arg(bill)), 2);
        const Currency stored = headerMoney(bill, "Pat_disc");
        const Currency total = headerMoney(bill, "Total_Cost");
        const Currency due = total - stored - headerMoney(bill, "Amount");
        const Currency ledgerNow = patientLedger(PlainPatient).first;
        EXPECT_EQ(stored, Currency());
        EXPECT_EQ(total, Currency(156)) << "100 + 35 + 15 % VAT, rounded up";
        // What the footer shows is what is stored, to the last digit.
        EXPECT_EQ(footer(form->xPat_disc), stored);
        EXPECT_EQ(footer(form->xTotal_Cost), total);
        EXPECT_EQ(footer(form->xDue), due);
        EXPECT_EQ(form->xDue->text(), QStringLiteral("156.00"));
        EXPECT_EQ(form->xDiscPercent->text(), QStringLiteral("0"));
        EXPECT_EQ(ledgerNow - ledgerBefore, due) << "the patient owes what the footer says";
        EXPECT_TRUE(form->grab().save(testsupport::screenshotFolder()
                                      + QStringLiteral("/Edit_Normal_Invoice-saved-%1.png").arg(arabic ? "ar" : "en")));
        ASSERT_TRUE(closeWindow(form));
    }
}

TEST_F(NormalInvoiceDiscount, ATypedDiscountIsKeptWhenNoLineChangesAndShowsItsFraction)
{
    TEditNormalInvoiceForm *form = openNew(PlainPatient);
    ASSERT_TRUE(form);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    ASSERT_NO_FATAL_FAILURE(addLine(*form, A));
    ASSERT_NO_FATAL_FAILURE(addLine(*form, B));
    const int bill = billIdOf(*form);
    ASSERT_EQ(headerMoney(bill, "Total_Cost"), Currency(156));

    // 3.50 typed as the discount amount: its percentage shows its fraction.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::mouseClick(form->xPat_disc, Qt::LeftButton);
    ASSERT_TRUE(form->xPat_disc->hasFocus());
    form->xPat_disc->selectAll();
    QTest::keyClicks(form->xPat_disc, QStringLiteral("3.5"));
    QTest::keyClick(form->xPat_disc, Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] { return form->xDiscPercent->text() == QStringLiteral("2.24"); }))
        << form->xDiscPercent->text().toStdString() << ": 3.50 of 156";
    QTest::keyClick(form, Qt::Key_F12);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(headerMoney(bill, "Pat_disc"), money("3.5"));
    EXPECT_EQ(footer(form->xPat_disc), money("3.5"));
    EXPECT_EQ(footer(form->xDue), Currency(156) - money("3.5"));
    EXPECT_EQ(form->xDiscPercent->text(), QStringLiteral("2.24"));
}

} // namespace
