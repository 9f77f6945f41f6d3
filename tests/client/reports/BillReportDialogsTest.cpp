// The dialogs of reports 412 and 445 driven offscreen against the server on
// loopback: the patient box of 412 filled by the picker and emptied by
// typing, a typed name with a quote and "*", file numbers read as a list or
// refused with the focus on them before any query; report 430 showing a
// picked patient's Arabic name; report 445 refusing a blank user and
// switching its layout. Screenshots of the browser with the 412 dialog and
// of the previews of 412, 430 (a deleted voucher greyed) and 436 in English
// and Arabic.
#include "client/reports/BillReportsOnServer.h"

#include "client/reports/Rep_Generic.h"
#include "client/reports/ReportEntries.h"
#include "client/reports/ReportsCommands.h"
#include "platform/report/ReportPreview.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelTabSheet.h"
#include "toolkit/core/VelLanguage.h"

#include <QTest>
#include <QTreeWidget>

namespace {

class BillReportDialogs : public BillReportsOnServer
{
protected:
    // Picks `patient` in the picker the patient box opens.
    void pick(TReportPatientBox *box, int patient)
    {
        onModal<TCustSelectForm>([patient](TCustSelectForm &picker) {
            ASSERT_TRUE(picker.db().Locate(QStringLiteral("Cust_id"), patient));
            picker.btnSelect->click();
        });
        box->ButtonClick();
    }

    // Ok over the day: the rows of the dataset, -1 when nothing was previewed.
    int rowsAfterOk(TReportDialog &dialog)
    {
        outputs.clear();
        dialog.btnOk->click();
        return outputs.empty() ? -1 : dialog.db.RecordCount();
    }
};

TEST_F(BillReportDialogs, ReceiptsPatientBoxNameAndFileNumbers)
{
    TRep412 dialog;
    // What was typed before is emptied before the dialog shows.
    dialog.PatientName->setText(QStringLiteral("old"));
    dialog.FileNumbers->setText(QStringLiteral("9"));
    dialog.show();
    EXPECT_TRUE(dialog.PatientName->text().isEmpty());
    EXPECT_TRUE(dialog.FileNumbers->text().isEmpty());
    EXPECT_TRUE(dialog.Cust_id->isReadOnly());
    dialog.DateRange->setText(QStringLiteral("05/03/2024"));

    // The picker fills the number and the name of the interface's language.
    pick(dialog.PatientName, 5001);
    EXPECT_EQ(dialog.Cust_id->text(), QStringLiteral("5001"));
    EXPECT_EQ(dialog.PatientName->text(), QStringLiteral("Salem Ali"));
    EXPECT_EQ(rowsAfterOk(dialog), 1);
    EXPECT_TRUE(texts(outputs[0].pages).contains(QStringLiteral("146.00")));

    // Typing a name empties the number: the name takes over.
    dialog.PatientName->setFocus();
    QTest::keyClicks(dialog.PatientName, QStringLiteral("x"));
    EXPECT_TRUE(dialog.Cust_id->text().isEmpty());
    EXPECT_TRUE(dialog.PatientName->patient().isZero());
    struct Typed
    {
        const char *name;
        int rows;
    };
    for (const Typed &t :
         {Typed{"Salem*", 1}, Typed{"*Ali", 1}, Typed{"Salem", 0}, Typed{"O'Brien*", 0}, Typed{"%", 0}}) {
        SCOPED_TRACE(t.name);
        dialog.PatientName->setText(QString::fromLatin1(t.name));
        messages.clear();
        EXPECT_EQ(rowsAfterOk(dialog), t.rows) << messages.lastText().toStdString();
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    }
    dialog.PatientName->setText(QString());

    // File numbers: a list is read; anything else is refused before a query.
    struct Numbers
    {
        const char *typed;
        int rows; // -1: refused
    };
    for (const Numbers &n : {Numbers{"120", 1}, Numbers{"100-125, 7", 1}, Numbers{"121-130", 0},
                             Numbers{"120; Delete From Vouchers", -1}, Numbers{"120 or 1=1", -1}}) {
        SCOPED_TRACE(n.typed);
        dialog.FileNumbers->setText(QString::fromLatin1(n.typed));
        messages.clear();
        EXPECT_EQ(rowsAfterOk(dialog), n.rows);
        if (n.rows < 0) {
            EXPECT_EQ(messages.count(), 1);
            EXPECT_EQ(dialog.focusWidget(), dialog.FileNumbers);
        }
    }
    EXPECT_EQ(RemoteDLookup(QStringLiteral("Vouchers"), QStringLiteral("Count(*)"), QStringLiteral("1=1")).toInt(), 3);

    // No type checked lists every type of normal-patient voucher; a type
    // left out leaves its vouchers out.
    dialog.FileNumbers->clear();
    for (TvelCheckBox *box : dialog.cbVoucherTypes)
        box->setChecked(false);
    EXPECT_EQ(rowsAfterOk(dialog), 1);
    dialog.cbVoucherTypes[1]->setChecked(true);
    EXPECT_EQ(rowsAfterOk(dialog), 0);
}

TEST_F(BillReportDialogs, ContractedReceiptsShowThePickedPatientsArabicName)
{
    TRep430 dialog;
    dialog.show();
    EXPECT_EQ(dialog.cbVoucherTypes.size(), 3u);
    dialog.DateRange->setText(QStringLiteral("05/03/2024"));
    pick(dialog.PatientName, 5002);
    EXPECT_EQ(dialog.PatientName->text(), QStringLiteral("نورة سعد"));
    EXPECT_EQ(dialog.Cust_id->text(), QStringLiteral("5002"));
    EXPECT_EQ(rowsAfterOk(dialog), 2); // 50 by cheque and the deleted 30
    // The class list follows the contract list.
    dialog.Contract_id->setData(QStringLiteral("3"));
    EXPECT_GE(dialog.Class_id->findText(QStringLiteral("4: A")), 0);
    dialog.Class_id->setData(QStringLiteral("4"));
    EXPECT_EQ(rowsAfterOk(dialog), 2);
    dialog.Contract_id->setData(QString());
    EXPECT_EQ(dialog.Class_id->count(), 0);
}

TEST_F(BillReportDialogs, UserFundsRefusesABlankUserAndSwitchesLayouts)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        TRep445 dialog;
        dialog.show();
        dialog.DateRange->setText(QStringLiteral("05/03/2024"));
        EXPECT_GE(dialog.User_id->findText(QString::number(adminId) + QStringLiteral(": Admin")), 0);
        EXPECT_TRUE(dialog.rbCompanyLayout->isChecked());
        messages.clear();
        EXPECT_EQ(rowsAfterOk(dialog), -1);
        EXPECT_EQ(messages.lastText(),
                  arabic ? QStringLiteral("اسم المستخدم غير صحيح") : QStringLiteral("Invalid User Name"));

        dialog.User_id->setData(QString::number(adminId));
        EXPECT_EQ(rowsAfterOk(dialog), 1);
        EXPECT_EQ(outputs[0].file, QStringLiteral("445.json"));
        EXPECT_EQ(dialog.db.ProviderName(), QStringLiteral("Rep_445db2"));
        dialog.rbNormalLayout->setChecked(true);
        EXPECT_EQ(rowsAfterOk(dialog), 1);
        EXPECT_EQ(outputs[0].file, QStringLiteral("445_1.json"));
        EXPECT_EQ(dialog.db.ProviderName(), QStringLiteral("Rep_445db3"));
        EXPECT_TRUE(texts(outputs[0].pages).contains(QStringLiteral("146.00")));
    }
}

// The receipts' file type box and the doctor box of the doctors' reports
// list the server's rows in the interface's language, a pick made with the
// keys is what Ok reports on, and both dialogs are shot in each language.
TEST_F(BillReportDialogs, FileTypeAndDoctorBoxesTakeAPickMadeWithTheKeys)
{
    ReportEntryScope entries;
    RegisterReportsEntries();
    const QString folder = testsupport::screenshotFolder();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        const QString lang = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        ShownBrowser browser;

        auto *receipts = openFromBrowser<TRep412>(browser, QStringLiteral("PrintRep412"));
        ASSERT_NE(receipts, nullptr);
        receipts->DateRange->setText(QStringLiteral("05/03/2024"));
        ASSERT_NO_FATAL_FAILURE(
            testsupport::pickByKeys(*receipts->File_type, receipts->File_type->Values().indexOf(QStringLiteral("7"))));
        EXPECT_EQ(receipts->File_type->Data(), QStringLiteral("7"));
        EXPECT_TRUE(
            receipts->File_type->currentText().contains(arabic ? QStringLiteral("عام") : QStringLiteral("General")))
            << receipts->File_type->currentText().toStdString();
        ASSERT_TRUE(browser.grab().save(folder + QStringLiteral("/Rep_412-FileType-") + lang + QStringLiteral(".png")));
        outputs.clear();
        QTest::mouseClick(receipts->btnOk, Qt::LeftButton);
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(receipts->db.RecordCount(), 1);
        EXPECT_TRUE(texts(outputs[0].pages).contains(QStringLiteral("146.00")));

        auto *doctors = openFromBrowser<TRep414>(browser, QStringLiteral("PrintRep414"));
        ASSERT_NE(doctors, nullptr);
        ASSERT_NE(doctors->DatePair, nullptr);
        doctors->DatePair->setDates(Day, Day);
        ASSERT_NO_FATAL_FAILURE(
            testsupport::pickByKeys(*doctors->Doctor_id, doctors->Doctor_id->Values().indexOf(QStringLiteral("43"))));
        EXPECT_EQ(doctors->Doctor_id->Data(), QStringLiteral("43"));
        EXPECT_TRUE(
            doctors->Doctor_id->currentText().contains(arabic ? QStringLiteral("د. منى") : QStringLiteral("Dr. Mona")))
            << doctors->Doctor_id->currentText().toStdString();
        ASSERT_TRUE(browser.grab().save(folder + QStringLiteral("/Rep_414-Doctor-") + lang + QStringLiteral(".png")));
        outputs.clear();
        QTest::mouseClick(doctors->btnOk, Qt::LeftButton);
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_TRUE(texts(outputs[0].pages).contains(QStringLiteral("146.00")));
    }
}

TEST_F(BillReportDialogs, ScreenshotsOfTheReceiptsDialogAndItsPreview)
{
    ReportEntryScope entries;
    RegisterReportsEntries();
    const QString folder = testsupport::screenshotFolder();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        const QString lang = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        ShownBrowser browser;
        auto *dialog = openFromBrowser<TRep412>(browser, QStringLiteral("PrintRep412"));
        ASSERT_NE(dialog, nullptr);
        dialog->DateRange->setText(QStringLiteral("05/03/2024"));
        dialog->cbShowDeleted->setChecked(true);
        shots[arabic] = browser.grab().toImage();
        ASSERT_TRUE(shots[arabic].save(folder + QStringLiteral("/Rep_Generic-412-") + lang + QStringLiteral(".png")));
        ASSERT_TRUE(
            dialog->grab().toImage().save(folder + QStringLiteral("/Rep_412-") + lang + QStringLiteral(".png")));

        ASSERT_NO_FATAL_FAILURE(savePreviewOfOk(*dialog, QStringLiteral("412"), lang));
        EXPECT_TRUE(
            texts(outputs[0].pages).contains(arabic ? QStringLiteral("سند قبض") : QStringLiteral("Collecting slip")));

        // The contracted receipts with the deleted collection greyed.
        auto *contracted = openFromBrowser<TRep430>(browser, QStringLiteral("PrintRep430"));
        ASSERT_NE(contracted, nullptr);
        contracted->DateRange->setText(QStringLiteral("05/03/2024"));
        contracted->cbShowDeleted->setChecked(true);
        ASSERT_NO_FATAL_FAILURE(savePreviewOfOk(*contracted, QStringLiteral("430"), lang));

        // The clinics' income too, on its own page of the browser.
        auto *income = openFromBrowser<TRep436>(browser, QStringLiteral("PrintRep436"));
        ASSERT_NE(income, nullptr);
        income->DateRange->setText(QStringLiteral("05/03/2024"));
        ASSERT_NO_FATAL_FAILURE(savePreviewOfOk(*income, QStringLiteral("436"), lang));
    }
    EXPECT_NE(shots[0], shots[1]);
}

} // namespace
