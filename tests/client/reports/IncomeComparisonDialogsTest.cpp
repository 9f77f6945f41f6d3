// The dialogs of the revenue charts and the doctors-clinics table driven
// offscreen on the report browser's page against the server on loopback:
// every item of a chart's check list starts checked, one checked item is
// refused with message 2 and the focus on the list, an empty source closes
// the dialog with message 4, the date checks come first; the table runs
// from its page. Screenshots of the 417 dialog on the browser and of the
// previews of 417, 426, 437 and 447 in English and Arabic.
#include "client/reports/IncomeComparisonOnServer.h"

#include "client/reports/ReportEntries.h"
#include "client/reports/ReportsCommands.h"
#include "support/TestSupport.h"
#include "toolkit/TvelEditButton.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelTabSheet.h"

#include <QPointer>
#include <QTest>

namespace {

class IncomeComparisonDialogs : public IncomeComparisonOnServer
{
protected:
    void SetUp() override
    {
        IncomeComparisonOnServer::SetUp();
        RegisterReportsEntries();
    }

    static int checkedCount(const QListWidget &list)
    {
        int n = 0;
        for (int i = 0; i < list.count(); ++i)
            n += list.item(i)->checkState() == Qt::Checked ? 1 : 0;
        return n;
    }

    // March 2024 in the dialog's date input, or nothing.
    static void setMarch(TReportDialog &dialog, bool empty)
    {
        if (dialog.DateRange)
            dialog.DateRange->setText(empty ? QString() : QStringLiteral("01/03/2024 31/03/2024"));
        else
            dialog.DatePair->setDates(empty ? 0 : 20240301, empty ? 0 : 20240331);
    }

    static void checkOnly(QListWidget &list, int count)
    {
        for (int i = 0; i < list.count(); ++i)
            list.item(i)->setCheckState(i < count ? Qt::Checked : Qt::Unchecked);
    }

    ReportEntryScope entries;
};

TEST_F(IncomeComparisonDialogs, ChartsStartAllCheckedAndRefuseOneItem)
{
    struct Case
    {
        const char *key;
        std::function<TChartReportDialog *(TRepGenric &)> open;
        bool arabic;
        QString firstItem;
        int items;
        QString refusal;
    };
    const Case cases[] = {
        {"PrintRep417", [](TRepGenric &b) { return openFromBrowser<TRep417>(b, QStringLiteral("PrintRep417")); }, false,
         QStringLiteral("1: Clinic 1"), 28, QStringLiteral("Please select more than one clinic to compare.")},
        {"PrintRep417", [](TRepGenric &b) { return openFromBrowser<TRep417>(b, QStringLiteral("PrintRep417")); }, true,
         QStringLiteral("1: عيادة 1"), 28, QStringLiteral("من فضلك اختر أكثر من عيادة للمقارنة.")},
        {"PrintRep416", [](TRepGenric &b) { return openFromBrowser<TRep416>(b, QStringLiteral("PrintRep416")); }, false,
         QStringLiteral("41: Dr. Ali"), 3, QStringLiteral("Please select more than one doctor to compare.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.arabic ? " ar" : " en"));
        Vel::SetAppRightToLeft(c.arabic);
        ShownBrowser browser;
        TChartReportDialog *dialog = c.open(browser);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->CheckList->count(), c.items);
        EXPECT_EQ(dialog->CheckList->item(0)->text(), c.firstItem);
        EXPECT_EQ(checkedCount(*dialog->CheckList), c.items);

        // One item is refused before anything is asked of the server.
        checkOnly(*dialog->CheckList, 1);
        outputs.clear();
        messages.clear();
        dialog->btnOk->click();
        EXPECT_TRUE(outputs.empty());
        EXPECT_EQ(messages.lastText(), c.refusal);
        EXPECT_EQ(dialog->focusWidget(), dialog->CheckList);

        // The date comes first: an empty date is refused with message 1.
        setMarch(*dialog, true);
        messages.clear();
        dialog->btnOk->click();
        EXPECT_EQ(messages.lastText(), c.arabic ? QStringLiteral("من فضلك أدخل التاريخ أو فترة التاريخ.")
                                                : QStringLiteral("Please enter date or date range."));

        // Two items print.
        checkOnly(*dialog->CheckList, 2);
        setMarch(*dialog, false);
        outputs.clear();
        dialog->btnOk->click();
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(dialog->db.RecordCount(), 2);
    }
}

TEST_F(IncomeComparisonDialogs, AnEmptyListClosesTheChartWithMessage4)
{
    struct Case
    {
        const char *key;
        QString table;
        QString message;
    };
    for (const Case &c : {Case{"PrintRep417", QStringLiteral("LClinic"), QStringLiteral("No records for clinics.")},
                          Case{"PrintRep416", QStringLiteral("Doctors"), QStringLiteral("No records for doctors.")}}) {
        SCOPED_TRACE(c.key);
        // Emptied on the database: a doctor is deleted on the wire only by the doctors' own method.
        ASSERT_NO_FATAL_FAILURE(exec({QStringLiteral("Delete From ") + c.table}));
        ShownBrowser browser;
        messages.clear();
        QPointer<TChartReportDialog> dialog = openFromBrowser<TChartReportDialog>(browser, QString::fromLatin1(c.key));
        EXPECT_EQ(messages.lastText(), c.message);
        // The dialog closes at once and frees itself.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), 10000);
    }
}

TEST_F(IncomeComparisonDialogs, DoctorsClinicsTableFromItsPage)
{
    ShownBrowser browser;
    auto *dialog = openFromBrowser<TRep426>(browser, QStringLiteral("PrintRep426"));
    ASSERT_NE(dialog, nullptr);
    // Both dates start at today; both cleared are refused.
    const QString today = IntDateToSlashText(TodayIntDate({}));
    EXPECT_EQ(dialog->DatePair->DateFrom->text(), today);
    EXPECT_EQ(dialog->DatePair->DateTo->text(), today);
    dialog->DatePair->setDates(0, 0);
    messages.clear();
    dialog->btnOk->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please enter date range."));

    const Output &out = run(*dialog);
    EXPECT_EQ(named(out.pages, QStringLiteral("Cell2")),
              (QStringList{QStringLiteral("0.00"), QStringLiteral("160.00"), QStringLiteral("40.00")}));
    EXPECT_EQ(dialog->columns().code(27), 27);
}

TEST_F(IncomeComparisonDialogs, ScreenshotsOfTheClinicsChartDialogAndPreview)
{
    const QString folder = testsupport::screenshotFolder();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        const QString lang = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        ShownBrowser browser;
        auto *dialog = openFromBrowser<TRep417>(browser, QStringLiteral("PrintRep417"));
        ASSERT_NE(dialog, nullptr);
        dialog->DateRange->setText(QStringLiteral("01/03/2024 31/03/2024"));
        shots[arabic] = browser.grab().toImage();
        ASSERT_TRUE(shots[arabic].save(folder + QStringLiteral("/Rep_Generic-417-") + lang + QStringLiteral(".png")));

        const Output &out = run(*dialog);
        ASSERT_FALSE(out.pages.pages.empty());
        ASSERT_TRUE(
            savePreview(out, {1000, 1100}, folder + QStringLiteral("/417-preview-") + lang + QStringLiteral(".png")));

        // The table of 426 too.
        auto *table = openFromBrowser<TRep426>(browser, QStringLiteral("PrintRep426"));
        ASSERT_NE(table, nullptr);
        const Output &tableOut = run(*table);
        ASSERT_FALSE(tableOut.pages.pages.empty());
        ASSERT_TRUE(savePreview(tableOut, {1900, 900},
                                folder + QStringLiteral("/426-preview-") + lang + QStringLiteral(".png")));

        // And the statistics of clinics and of all funds.
        for (const QString &key : {QStringLiteral("PrintRep437"), QStringLiteral("PrintRep447")}) {
            auto *statistics = openFromBrowser<TReportDialog>(browser, key);
            ASSERT_NE(statistics, nullptr);
            const Output &statisticsOut = run(*statistics);
            ASSERT_FALSE(statisticsOut.pages.pages.empty());
            ASSERT_TRUE(savePreview(statisticsOut, {1300, 950},
                                    folder + u'/' + key.right(3) + QStringLiteral("-preview-") + lang
                                        + QStringLiteral(".png")));
        }
    }
    EXPECT_NE(shots[0], shots[1]);
}

} // namespace
