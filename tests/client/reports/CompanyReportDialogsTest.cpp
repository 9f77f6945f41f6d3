// The company statement's dialog on the report browser's page, driven
// offscreen against the server on loopback in English and Arabic: the Ok
// press moving the focus to the class list, the statement in totals and
// detail, Cancel ignored while the class list is dropped down and closing the
// dialog otherwise. Screenshots of the browser with the dialog and of the
// detail preview in both languages.
#include "client/reports/CompanyReportsOnServer.h"

#include "client/reports/Rep_438.h"
#include "client/reports/ReportEntries.h"
#include "client/reports/ReportsCommands.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelRadioButton.h"

#include <QPointer>
#include <QTest>

namespace {

using CompanyReportDialogs = CompanyReportsOnServer;

TEST_F(CompanyReportDialogs, CompanyStatementOnTheBrowserPage)
{
    ReportEntryScope entries;
    RegisterReportsEntries();
    const QString folder = testsupport::screenshotFolder();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        const QString lang = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        TRepGenric browser;
        browser.resize(1040, 560);
        browser.show();
        QPointer<TRep438> dialog = openFromBrowser<TRep438>(browser, QStringLiteral("PrintRep438"));
        ASSERT_FALSE(dialog.isNull());
        EXPECT_EQ(browser.pgc1->Pages(0)->Caption(), arabic ? QStringLiteral("كشف حساب شركة") : QStringLiteral("Company Statement"));
        dialog->DateRange->setText(QStringLiteral("05/03/2024 06/03/2024"));
        dialog->Company_id->setData(QStringLiteral("3"));
        dialog->Class_id->setData(QStringLiteral("1"));
        dialog->rbDetail->setChecked(true);
        shots[arabic] = browser.grab().toImage();
        ASSERT_TRUE(shots[arabic].save(folder + QStringLiteral("/Rep_Generic-438-") + lang + QStringLiteral(".png")));

        // Pressing Ok moves the focus to the class list before the click.
        dialog->DateRange->setFocus();
        outputs.clear();
        QTest::mousePress(dialog->btnOk, Qt::LeftButton);
        EXPECT_EQ(dialog->focusWidget(), dialog->Class_id);
        QTest::mouseRelease(dialog->btnOk, Qt::LeftButton);
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(outputs[0].file, QStringLiteral("438_1.json"));
        const QString printed = texts(outputs[0].pages);
        EXPECT_TRUE(printed.contains(arabic ? QStringLiteral("صورة دم") : QStringLiteral("CBC")));
        EXPECT_TRUE(printed.contains(QStringLiteral("160.00")));
        EXPECT_TRUE(printed.contains(arabic ? QStringLiteral("كشف حساب شركة تفصيلي") : QStringLiteral("Company statement in detail")));
        ASSERT_NO_FATAL_FAILURE(savePreview(outputs[0], folder + QStringLiteral("/438-preview-") + lang + QStringLiteral(".png")));

        // Cancel does nothing while the class list is dropped down.
        dialog->Class_id->showPopup();
        dialog->btnCancel->click();
        EXPECT_FALSE(dialog.isNull());
        dialog->Class_id->hidePopup();
        dialog->btnCancel->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 10000);
    }
    EXPECT_NE(shots[0], shots[1]);
}

} // namespace
