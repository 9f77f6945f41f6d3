// What a cashier reads after a save, a refresh and at the end of the day,
// against the application server on loopback, the windows driven only by
// mouse clicks and typed keys offscreen, in English and in Arabic: a saved
// collecting voucher shows its date, time and amount in their display forms,
// not the stored numbers, and the day journal's totals keep their halalas.
#include "client/finance/VouchersOnServer.h"

#include "client/finance/Daily_Trans.h"
#include "client/finance/Voucher_Collect.h"
#include "client/services/MoneyServiceClient.h"
#include "support/TestSupport.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbEditButton.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QRegularExpression>

using namespace financetest;

namespace {

// Drives the voucher window and the day journal with clicks and keys, then compares the text on
// display with exact money values. Both tests prepare their rows once and then loop over English
// and Arabic against the same database. For that reason the voucher test gives each language its
// own invoice, while the journal test, which changes nothing in its loop, reads the same two
// vouchers twice. Layout direction is application-wide state, so the fixture resets it before the
// base class tears down.
class SavedFormats : public VouchersOnServer
{
protected:
    // An ASSERT that fails inside a language loop leaves the test at once, so the reset to
    // left-to-right sits here, where it still runs after an early return.
    void TearDown() override
    {
        Vel::SetAppRightToLeft(false);
        VouchersOnServer::TearDown();
    }

    static QString dateText(QDate d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

    // Replaces the content of an edit as a user would: the click gives focus, End followed by
    // Shift+Home selects the whole text, and the first typed key overwrites it. Without the
    // selection the keys would be added to the amount the voucher proposes.
    static void typeInto(QWidget *edit, const QString &text)
    {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(edit, text);
    }

    static void saveShot(QWidget &w, const QString &name, bool arabic)
    {
        // Pending layout and paint events are handled first, so the picture shows the values just
        // checked.
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(testsupport::screenshotFolder() + QLatin1Char('/') + name
                                  + (arabic ? QStringLiteral("-ar.png") : QStringLiteral("-en.png"))));
    }
};

TEST_F(SavedFormats, ASavedVoucherShowsItsValuesInTheirFormsAfterSaveAndRefresh)
{
    invoice(1, 1, "250", "0");
    invoice(1, 2, "250", "0");
    ASSERT_NO_FATAL_FAILURE(debit(Patient, "500"));
    // A 24-hour clock with two digits on each side: 09:05 and 23:59 match, 9:05 and 24:00 do not.
    const QRegularExpression clock(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        TVoucherCollect form(1, arabic ? 2 : 1, 0, Currency(-1));
        ASSERT_TRUE(form.Open()) << messages.lastText().toStdString();
        form.resize(700, 420);
        form.show();
        QApplication::processEvents();
        // Typed with one decimal on purpose: the stored value must equal 103.5 exactly, while the
        // display pads it to 103.50.
        typeInto(form.xAmount, QStringLiteral("103.5"));
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        ASSERT_EQ(form.db().State(), DataSetState::Browse) << messages.lastText().toStdString();
        EXPECT_EQ(amountOf(1, arabic ? 2 : 1), money("103.5")) << "stored exactly";

        // The same four texts are checked twice, because the fields are filled by the save the
        // first time and by a new read the second time.
        for (const char *step : {"saved", "refreshed"}) {
            SCOPED_TRACE(step);
            if (QByteArray(step) == "refreshed")
                QTest::mouseClick(form.btnRefresh, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(form.xTrans_date->text(), dateText(today));
            EXPECT_TRUE(clock.match(form.xTrans_time->text()).hasMatch()) << form.xTrans_time->text().toStdString();
            EXPECT_EQ(form.xAmount->text(), QStringLiteral("103.50"));
            EXPECT_EQ(form.xCheck_date->text(), QString()) << "no maturity date, not 0";
        }
        saveShot(form, QStringLiteral("SavedVoucher"), arabic);
    }
}

TEST_F(SavedFormats, TheDayJournalsTotalsKeepTheirHalalas)
{
    invoice(1, 1, "300", "0");
    invoice(1, 2, "300", "0");
    for (auto [bill, amount] : {std::pair{1, "103.5"}, std::pair{2, "115"}}) {
        finance::VoucherSaveRequest r;
        r.voucher.transType = 0;
        r.voucher.transDate = intDate(today);
        // Gives the two vouchers different times, 901 and 902.
        r.voucher.transTime = 900 + bill;
        r.voucher.billType = 1;
        r.voucher.billId = bill;
        r.voucher.credits = money(amount);
        ASSERT_TRUE(SaveVoucher(r).ok());
    }
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        TDailyTrans journal;
        ASSERT_TRUE(journal.Open());
        journal.resize(900, 500);
        journal.show();
        QApplication::processEvents();
        // 103.5 + 115 = 218.5, shown with a leading space and two places. Both vouchers carry
        // credits alone, so the debit total stays at 0.00.
        EXPECT_EQ(journal.lbCredits->text(), QStringLiteral(" 218.50"));
        EXPECT_EQ(journal.lbDebits->text(), QStringLiteral(" 0.00"));
        QTest::mouseClick(journal.btnRefresh, Qt::LeftButton);
        EXPECT_EQ(journal.lbCredits->text(), QStringLiteral(" 218.50"));
        saveShot(journal, QStringLiteral("DayJournalTotals"), arabic);
    }
}

} // namespace
