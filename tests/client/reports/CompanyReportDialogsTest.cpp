// The company statement's dialog on the report browser's page, driven
// offscreen against the server on loopback in English and Arabic: the Ok
// press moving the focus to the class list, the statement in totals and
// detail, Cancel ignored while the class list is dropped down and closing the
// dialog otherwise. Screenshots of the browser with the dialog and of the
// detail preview in both languages, and of the previews of 410, 442, 458 and
// 506 in both.
#include "client/reports/CompanyReportsOnServer.h"

#include "client/reports/Rep_410.h"
#include "client/reports/Rep_438.h"
#include "client/reports/Rep_442.h"
#include "client/reports/Rep_458.h"
#include "client/reports/Rep_506.h"
#include "client/reports/ReportEntries.h"
#include "client/reports/ReportsCommands.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelRadioButton.h"

#include <QPointer>
#include <functional>
#include <memory>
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
        ShownBrowser browser;
        QPointer<TRep438> dialog = openFromBrowser<TRep438>(browser, QStringLiteral("PrintRep438"));
        ASSERT_FALSE(dialog.isNull());
        EXPECT_EQ(browser.pgc1->Pages(0)->Caption(),
                  arabic ? QStringLiteral("كشف حساب شركة") : QStringLiteral("Company Statement"));
        dialog->DateRange->setText(QStringLiteral("05/03/2024 06/03/2024"));
        dialog->Company_id->setData(QStringLiteral("3"));
        dialog->Class_id->setData(QStringLiteral("1"));
        dialog->rbDetail->setChecked(true);
        shots[arabic] = browser.grab().toImage();
        ASSERT_TRUE(shots[arabic].save(folder + QStringLiteral("/Rep_Generic-438-") + lang + QStringLiteral(".png")));

        // Ok by the mouse: the press leaves Ok down (the focus moves to the
        // class list only as Ok starts), and the release runs the report.
        dialog->DateRange->setFocus();
        outputs.clear();
        QTest::mousePress(dialog->btnOk, Qt::LeftButton);
        EXPECT_TRUE(dialog->btnOk->isDown());
        QTest::mouseRelease(dialog->btnOk, Qt::LeftButton);
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(outputs[0].file, QStringLiteral("438_1.json"));
        const QString printed = texts(outputs[0].pages);
        EXPECT_TRUE(printed.contains(arabic ? QStringLiteral("صورة دم") : QStringLiteral("CBC")));
        EXPECT_TRUE(printed.contains(QStringLiteral("160.00")));
        EXPECT_TRUE(printed.contains(arabic ? QStringLiteral("كشف حساب شركة تفصيلي")
                                            : QStringLiteral("Company statement in detail")));
        ASSERT_NO_FATAL_FAILURE(
            savePreview(outputs[0], folder + QStringLiteral("/438-preview-") + lang + QStringLiteral(".png")));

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

// The other templates in both languages: pictures of their previews, each
// with its title in the language asked.
TEST_F(CompanyReportDialogs, PreviewsInBothLanguages)
{
    const QString folder = testsupport::screenshotFolder();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        const QString lang = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        struct Shot
        {
            QString name, titleE, titleA;
            std::function<std::unique_ptr<TReportDialog>()> dialog;
        };
        const std::vector<Shot> shots{
            {QStringLiteral("410"), QStringLiteral("Company patients"), QStringLiteral("قوائم مرضى الشركات"),
             [] { return std::make_unique<TRep410>(); }},
            {QStringLiteral("442"), QStringLiteral("Companies income"), QStringLiteral("ايرادات دخل الشركات"),
             [] {
                 auto d = std::make_unique<TRep442>();
                 d->DatePair->setDates(20240305, 20240306);
                 return d;
             }},
            {QStringLiteral("458"), QStringLiteral("Company claim statement"), QStringLiteral("كشف مطالبة شركة"),
             [] {
                 auto d = std::make_unique<TRep458>();
                 d->show(); // fills the lists
                 d->DatePair->setDates(20240305, 20240306);
                 d->Company_id->setData(QStringLiteral("3"));
                 return d;
             }},
            {QStringLiteral("506_1"), QStringLiteral("General information about companies - classes"),
             QStringLiteral("معلومات عامة عن الشركات - الفئات"), [] { return std::make_unique<TRep506>(); }},
            {QStringLiteral("506_2"), QStringLiteral("General information about companies - prices"),
             QStringLiteral("معلومات عامة عن الشركات - الأسعار"),
             [] {
                 auto d = std::make_unique<TRep506>();
                 d->rbPrices->setChecked(true);
                 return d;
             }},
        };
        for (const Shot &shot : shots) {
            SCOPED_TRACE(shot.name.toStdString());
            std::unique_ptr<TReportDialog> dialog = shot.dialog();
            dialog->show();
            const Output &out = run(*dialog);
            EXPECT_TRUE(texts(out.pages).contains(arabic ? shot.titleA : shot.titleE));
            ASSERT_NO_FATAL_FAILURE(savePreview(out, folder + u'/' + shot.name + QStringLiteral("-preview-") + lang
                                                         + QStringLiteral(".png")));
        }
    }
}

} // namespace
