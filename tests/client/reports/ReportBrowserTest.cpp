// The report browser offscreen: every report of the catalogue has its real
// entry, of the kind the report needs, and the tree over the real entries is
// the catalogue's in both languages; keys of any case reach their
// procedures, nodes are left out when nothing is registered, and the one
// page it holds (the real entries' keys and kinds run by stand-ins): a group
// node removes it, a second dialog replaces the first, a refused Open leaves
// an empty page, a report without dialog leaves none and the technicians
// list one empty page; dialogs stand at the page's right edge in Arabic and
// at its left in English.
#include "client/reports/Rep_Generic.h"
#include "client/reports/ReportCatalogue.h"
#include "client/reports/ReportDialog.h"
#include "client/reports/ReportEntries.h"
#include "client/reports/ReportsCommands.h"
#include "common/CurrentAccount.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TvelTabSheet.h"
#include "support/TestSupport.h"
#include "toolkit/core/VelLanguage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

namespace {

// A dialog of the framework with a date-range box and nothing to open.
class StubDialog : public TReportDialog
{
public:
    explicit StubDialog(const QString &number, QWidget *parent = nullptr) : TReportDialog(setupOf(number), parent)
    {
        addDateRange();
    }
    static ReportDialogSetup setupOf(const QString &number)
    {
        ReportDialogSetup s;
        s.number = number;
        s.captionA = QStringLiteral("تقرير ") + number;
        return s;
    }

protected:
    QString buildSql(const ReportPeriod &) override { return {}; }
};

class ReportBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Vel::SetAppRightToLeft(false);
        UserPrivileges.clear();
    }
    void TearDown() override
    {
        UserPrivileges.clear();
        Vel::SetAppRightToLeft(false);
    }

    // The keys and kinds the program registers for the browser.
    static std::vector<std::pair<QString, ReportEntryKind>> realEntries()
    {
        ReportEntryScope real;
        RegisterReportsEntries();
        std::vector<std::pair<QString, ReportEntryKind>> found;
        for (const ReportCatalogue::BrowserGroup &g : ReportCatalogue::BrowserGroups())
            for (const ReportCatalogue::BrowserReport &r : g.reports)
                if (const ReportEntry *e = FindReportEntry(r.key))
                    found.emplace_back(r.key, e->kind);
        return found;
    }

    // The program's keys registered with their kinds: dialogs show a stub
    // dialog, the others record that they ran. A key the program does not
    // register has no node.
    void registerAll()
    {
        for (const auto &entry : realEntries()) {
            const QString key = entry.first;
            const ReportEntryKind kind = entry.second;
            const bool dialog = kind == ReportEntryKind::Dialog;
            RegisterReportEntry(key, kind, [this, key, kind, dialog](TvelTabSheet *page) {
                ran << key;
                if (dialog)
                    OpenReportDialog<StubDialogOf>(page, QStringLiteral("Rep_") + key.mid(8));
                else
                    EXPECT_EQ(page != nullptr, kind == ReportEntryKind::AtOnceOnPage) << key.toStdString();
            });
        }
    }

    struct StubDialogOf : StubDialog
    {
        explicit StubDialogOf(QWidget *page) : StubDialog(QStringLiteral("436"), page) {}
    };

    static void doubleClick(TRepGenric &browser, const QString &key)
    {
        QTreeWidgetItem *node = key.isEmpty() ? browser.tv1->topLevelItem(1) : browser.nodeOf(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        browser.tv1->setCurrentItem(node);
        emit browser.tv1->itemDoubleClicked(node, 0);
    }

    static StubDialog *dialogOn(TRepGenric &browser)
    {
        if (browser.pgc1->PageCount() == 0)
            return nullptr;
        return browser.pgc1->Pages(0)->findChild<StubDialog *>();
    }

    ReportEntryScope entries;
    QStringList ran;
};

// The kind of each report without a dialog; every other report of the
// catalogue shows its dialog on a page.
const struct
{
    const char *key;
    ReportEntryKind kind;
} withoutDialog[] = {
    {"PrintRep400", ReportEntryKind::AtOnce},  {"PrintRep432", ReportEntryKind::AtOnce},
    {"PrintRep425", ReportEntryKind::AtOnce},  {"PrintRep411", ReportEntryKind::AtOnce},
    {"PrintRep401", ReportEntryKind::AtOnce},  {"PrintRep419", ReportEntryKind::AtOnce},
    {"PrintRep420", ReportEntryKind::AtOnce},  {"DesignCompanyRep503", ReportEntryKind::AtOnce},
    {"DesignRep503", ReportEntryKind::AtOnce}, {"PrintRep508", ReportEntryKind::AtOnceOnPage},
};

TEST_F(ReportBrowser, EveryReportOfTheCatalogueHasItsRealEntry)
{
    RegisterReportsEntries();
    int reports = 0;
    for (const ReportCatalogue::BrowserGroup &g : ReportCatalogue::BrowserGroups()) {
        for (const ReportCatalogue::BrowserReport &r : g.reports) {
            SCOPED_TRACE(r.key.toStdString());
            ++reports;
            const ReportEntry *entry = FindReportEntry(r.key);
            ASSERT_NE(entry, nullptr) << "a report of the catalogue without an entry";
            ReportEntryKind expected = ReportEntryKind::Dialog;
            for (const auto &w : withoutDialog)
                if (r.key == QLatin1String(w.key))
                    expected = w.kind;
            EXPECT_EQ(entry->kind, expected);
        }
    }
    EXPECT_EQ(reports, 44);
}

TEST_F(ReportBrowser, TheTreeIsTheCataloguesInEitherLanguage)
{
    RegisterReportsEntries();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        TRepGenric browser;
        const auto &groups = ReportCatalogue::BrowserGroups();
        ASSERT_EQ(browser.tv1->topLevelItemCount(), int(groups.size()));
        int reports = 0;
        for (int g = 0; g < int(groups.size()); ++g) {
            QTreeWidgetItem *group = browser.tv1->topLevelItem(g);
            EXPECT_EQ(group->text(0), arabic ? groups[g].captionA : groups[g].captionE);
            EXPECT_FALSE(group->isExpanded());
            ASSERT_EQ(group->childCount(), int(groups[g].reports.size()));
            for (int i = 0; i < group->childCount(); ++i) {
                auto *node = static_cast<TMyTreeNode *>(group->child(i));
                EXPECT_EQ(node->key, groups[g].reports[i].key);
                EXPECT_EQ(node->text(0), arabic ? groups[g].reports[i].captionA : groups[g].reports[i].captionE);
                ++reports;
            }
        }
        EXPECT_EQ(reports, 44);
        EXPECT_EQ(browser.tv1->topLevelItem(0)->text(0),
                  arabic ? QStringLiteral("تقارير عامة ") : QStringLiteral("General Reports"));
        EXPECT_EQ(browser.tv1->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_GE(browser.minimumWidth(), 900);
        EXPECT_GE(browser.minimumHeight(), 450);
    }
}

TEST_F(ReportBrowser, OnlyRegisteredKeysHaveNodesAndKeysOfAnyCaseRun)
{
    RegisterReportEntry(QStringLiteral("PRINTREP450"), ReportEntryKind::AtOnce,
                        [this](TvelTabSheet *) { ran << "450"; });
    RegisterReportEntry(QStringLiteral("printrep451"), ReportEntryKind::AtOnce,
                        [this](TvelTabSheet *) { ran << "451"; });
    TRepGenric browser;
    int nodes = 0;
    for (int g = 0; g < browser.tv1->topLevelItemCount(); ++g)
        nodes += browser.tv1->topLevelItem(g)->childCount();
    EXPECT_EQ(nodes, 2);
    EXPECT_EQ(browser.tv1->topLevelItemCount(), 8); // the groups stay
    ASSERT_NE(browser.nodeOf(QStringLiteral("printRep450")), nullptr);
    doubleClick(browser, QStringLiteral("printRep450"));
    doubleClick(browser, QStringLiteral("Printrep451"));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("450"), QStringLiteral("451")}));
    EXPECT_TRUE(browser.pendingKey().isEmpty());
}

// A report that opens only on a double click (the patient's statement asks
// for its patient) says so when it is chosen, in either language, and in its
// hint; a click alone opens nothing.
TEST_F(ReportBrowser, AReportOpenedByADoubleClickSaysSo)
{
    registerAll();
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        TRepGenric browser;
        browser.show();
        QTreeWidgetItem *node = browser.nodeOf(QStringLiteral("PrintRep411"));
        ASSERT_NE(node, nullptr);
        node->parent()->setExpanded(true);
        QTest::mouseClick(browser.tv1->viewport(), Qt::LeftButton, {}, browser.tv1->visualItemRect(node).center());
        ASSERT_EQ(browser.tv1->currentItem(), node);
        EXPECT_TRUE(ran.isEmpty());
        const QString caption = arabic ? browser.FormCap->Caption_a() : browser.FormCap->Caption_e();
        EXPECT_EQ(caption, arabic ? QStringLiteral("انقر مرتين على \"كشف حساب مريض\" لفتحه.")
                                  : QStringLiteral("Double-click \"Patient statement\" to open it."));
        EXPECT_EQ(node->toolTip(0),
                  arabic ? QStringLiteral("انقر مرتين لفتحه") : QStringLiteral("Double-click to open it"));
    }
    Vel::SetAppRightToLeft(false);
}

TEST_F(ReportBrowser, TheBrowserHoldsAtMostOnePage)
{
    registerAll();
    TRepGenric browser;
    browser.show();
    EXPECT_EQ(browser.FormCap->Caption_e(), QStringLiteral("Generic Report"));

    doubleClick(browser, QStringLiteral("PrintRep436"));
    ASSERT_EQ(browser.pgc1->PageCount(), 1);
    QPointer<StubDialog> first = dialogOn(browser);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(browser.pgc1->tabText(0), QStringLiteral("Clinics total income"));
    EXPECT_TRUE(browser.FormCap->Caption_e().isEmpty());
    first->DateRange->setText(QStringLiteral("typed"));

    // A second dialog replaces the first, whatever was typed into it.
    doubleClick(browser, QStringLiteral("VAT_Report"));
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(browser.pgc1->PageCount(), 1);
    ASSERT_NE(dialogOn(browser), nullptr);

    // A group node removes the page and opens nothing.
    doubleClick(browser, QString());
    EXPECT_EQ(browser.pgc1->PageCount(), 0);

    // A report without dialog leaves no page; the technicians list one empty page.
    doubleClick(browser, QStringLiteral("PrintRep436"));
    doubleClick(browser, QStringLiteral("PrintRep400"));
    EXPECT_EQ(browser.pgc1->PageCount(), 0);
    doubleClick(browser, QStringLiteral("PrintRep508"));
    ASSERT_EQ(browser.pgc1->PageCount(), 1);
    EXPECT_EQ(dialogOn(browser), nullptr);
    EXPECT_EQ(ran,
              (QStringList{QStringLiteral("PrintRep436"), QStringLiteral("VAT_Report"), QStringLiteral("PrintRep436"),
                           QStringLiteral("PrintRep400"), QStringLiteral("PrintRep508")}));
}

// A report the user may not open is greyed in the tree: it takes no
// selection, and neither a click nor a double click opens anything.
TEST_F(ReportBrowser, AReportTheUserMayNotOpenIsGreyedAndOpensNothing)
{
    registerAll();
    UserPrivileges.append({QStringLiteral("Rep_436"), {}, {}, false, true, true, true});
    UserPrivileges.append({QStringLiteral("Rep_VAT_TAX"), {}, {}, false, true, true, true});
    TRepGenric browser;
    browser.show();
    for (const char *key : {"PrintRep436", "VAT_Report"}) {
        SCOPED_TRACE(key);
        TMyTreeNode *node = browser.nodeOf(QString::fromLatin1(key));
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->isDisabled());
        doubleClick(browser, QString::fromLatin1(key));
        EXPECT_EQ(browser.pgc1->PageCount(), 0);
    }
    EXPECT_FALSE(browser.nodeOf(QStringLiteral("PrintRep415"))->isDisabled());
    EXPECT_FALSE(browser.nodeOf(QStringLiteral("DesignRep503"))->isDisabled()) << "the designers ask for no right";
    EXPECT_TRUE(ran.isEmpty());
}

// One click on another report shows that report's dialog at once: the Ok on
// the page is always the selected report's. A group or a report without
// dialog, clicked once, leaves no page; the arrow keys move the same way.
TEST_F(ReportBrowser, TheDialogOnThePageIsAlwaysTheSelectedReports)
{
    registerAll();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        ran.clear();
        TRepGenric browser;
        browser.resize(1100, 560);
        browser.show();
        browser.activateWindow();
        const auto click = [&](const QString &key) {
            QTreeWidgetItem *node = browser.nodeOf(key);
            ASSERT_NE(node, nullptr);
            node->parent()->setExpanded(true);
            QTest::mouseClick(browser.tv1->viewport(), Qt::LeftButton, {}, browser.tv1->visualItemRect(node).center());
        };
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("PrintRep436")));
        ASSERT_NE(dialogOn(browser), nullptr);
        EXPECT_EQ(ran, QStringList{QStringLiteral("PrintRep436")});
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("PrintRep415")));
        EXPECT_EQ(ran.last(), QStringLiteral("PrintRep415")) << "the page follows one click";
        ASSERT_EQ(browser.pgc1->PageCount(), 1);
        ASSERT_NE(dialogOn(browser), nullptr);
        // A double click on the report shown keeps its dialog and what was typed.
        dialogOn(browser)->DateRange->setText(QStringLiteral("typed"));
        emit browser.tv1->itemDoubleClicked(browser.nodeOf(QStringLiteral("PrintRep415")), 0);
        ASSERT_NE(dialogOn(browser), nullptr);
        EXPECT_EQ(dialogOn(browser)->DateRange->text(), QStringLiteral("typed"));
        EXPECT_EQ(ran.size(), 2);
        // Down to the next report by the arrow key: its dialog.
        browser.tv1->setFocus();
        QTest::keyClick(browser.tv1, Qt::Key_Down);
        EXPECT_EQ(ran.last(), QStringLiteral("PrintRep417"));
        EXPECT_TRUE(browser.grab().save(testsupport::screenshotFolder()
                                        + QStringLiteral("/ReportBrowser-follows-%1.png").arg(arabic ? "ar" : "en")));
        // A report without dialog, clicked once, removes the page and prints nothing yet.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("PrintRep400")));
        EXPECT_EQ(browser.pgc1->PageCount(), 0);
        EXPECT_EQ(ran.last(), QStringLiteral("PrintRep417"));
    }
}

TEST_F(ReportBrowser, DialogsStandAtTheRightEdgeInArabicAndAtTheLeftInEnglish)
{
    registerAll();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        TRepGenric browser;
        browser.resize(1100, 560);
        browser.show();
        doubleClick(browser, QStringLiteral("PrintRep436"));
        StubDialog *dialog = dialogOn(browser);
        ASSERT_NE(dialog, nullptr);
        QWidget *page = browser.pgc1->Pages(0);
        ASSERT_GT(page->width(), dialog->width());
        EXPECT_EQ(dialog->size(), dialog->minimumSize()); // the fixed design size
        EXPECT_EQ(dialog->size(), dialog->maximumSize());
        EXPECT_EQ(dialog->y(), 0);
        if (arabic)
            EXPECT_EQ(dialog->geometry().right(), page->width() - 1);
        else
            EXPECT_EQ(dialog->x(), 0);
        EXPECT_EQ(browser.pgc1->tabText(0),
                  arabic ? QStringLiteral("تقرير 436") : QStringLiteral("Clinics total income"));
    }
}

TEST_F(ReportBrowser, CancelFreesTheDialogAndCloseEndsTheBrowser)
{
    registerAll();
    TRepGenric browser;
    browser.show();
    doubleClick(browser, QStringLiteral("PrintRep436"));
    QPointer<StubDialog> dialog = dialogOn(browser);
    ASSERT_NE(dialog, nullptr);
    dialog->btnCancel->click();
    for (int i = 0; i < 100 && dialog; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(browser.pgc1->PageCount(), 1); // the page stays, empty

    browser.btnOk->click();
    EXPECT_EQ(browser.result(), 1);
    EXPECT_FALSE(browser.isVisible());
}

} // namespace
