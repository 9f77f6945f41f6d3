// The finance windows print through the command registry as the client
// registers it: each voucher window its own voucher's template, the day
// journal the shown day, the receivables list its order; the pages are
// recorded instead of shown.
#include "client/finance/VouchersOnServer.h"

#include "client/core/CommandRegistry.h"
#include "client/core/ReportLoader.h"
#include "client/finance/Daily_Trans.h"
#include "client/finance/Remaining_Receivables.h"
#include "client/finance/Voucher_Adjust.h"
#include "client/finance/Voucher_Collect.h"
#include "client/finance/Voucher_Deposit.h"
#include "client/finance/Voucher_Draw.h"
#include "client/finance/Voucher_Outlay.h"
#include "client/reports/PrintUnit.h"
#include "client/reports/ReportsCommands.h"
#include "common/ScreenRegistry.h"
#include "platform/report/Report.h"
#include "support/TestSupport.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QFileInfo>

using namespace financetest;

namespace {

// Points the shared report environment and print output at recorders for one test. Preview and
// print both append to `previews`, so a test sees which template was chosen whichever of the two a
// window uses.
class FinancePrints : public VouchersOnServer
{
protected:
    void SetUp() override
    {
        VouchersOnServer::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        // Copied before anything below is changed, because TearDown puts these copies back for the
        // tests that follow.
        savedEnv = CurrentReportEnvironment();
        savedOutput = CurrentPrintOutput();
        SetupData.PreviewReceipt = true;
        SetupData.Printer = {0, 0, 1, 1, 2};
        ReportEnvironment &env = CurrentReportEnvironment();
        env.reportsPath = testsupport::sourcePath(QStringLiteral("reports")) + u'/';
        env.arabic = [] { return Vel::AppRightToLeft(); };
        env.printers = [] { return QStringList{QStringLiteral("Receipts"), QStringLiteral("Reports")}; };
        // Only the file name is kept, without its folder, so the expectations hold wherever the
        // sources lie. The callback holds `this` and must not outlive the fixture.
        CurrentPrintOutput().preview = [this](Report &r) { previews << QFileInfo(r.fileName()).fileName(); };
        CurrentPrintOutput().print = [this](Report &r) {
            previews << QFileInfo(r.fileName()).fileName();
            return true;
        };
        RegisterReportsCommands();
    }
    void TearDown() override
    {
        // Replaces the callbacks that point into this fixture before it is destroyed.
        CurrentReportEnvironment() = savedEnv;
        CurrentPrintOutput() = savedOutput;
        VouchersOnServer::TearDown();
    }

    // Saves the new window and prints it; the templates that were shown.
    QStringList saveAndPrint(TVoucherForm &form)
    {
        // Both lists are emptied first, so the result holds this window's pages only and a message
        // can only come from this save. The check on messages is not fatal: printing is tried even
        // after a failed save.
        previews.clear();
        messages.clear();
        form.btnSave->click();
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        form.btnPrint->click();
        return previews;
    }

    // As a member it exists before SetUp runs, so the commands registered there fall within its
    // lifetime.
    CommandRegistryScope commands;
    ScreenRegistryScope screens;
    ReportEnvironment savedEnv;
    PrintOutput savedOutput;
    QStringList previews;
};

TEST_F(FinancePrints, EachWindowPrintsItsOwnVoucherAndEachListItsDay)
{
    // The two invoices lean opposite ways: 100 with 0 paid leaves 100 to collect, 100 with 130
    // paid leaves 30 to give back. Collect and outlay can therefore be saved below with no amount
    // typed.
    invoice(1, 1, "100", "0");
    invoice(1, 2, "100", "130");
    {
        TVoucherDeposit deposit(0);
        ASSERT_TRUE(deposit.Open());
        deposit.db().FieldByName(QStringLiteral("Credits")).SetAsCurrency(500);
        EXPECT_EQ(saveAndPrint(deposit), QStringList{QStringLiteral("407.json")});
    }
    {
        TVoucherDraw draw(0);
        ASSERT_TRUE(draw.Open());
        draw.db().FieldByName(QStringLiteral("Debits")).SetAsCurrency(50);
        EXPECT_EQ(saveAndPrint(draw), QStringList{QStringLiteral("408.json")});
    }
    {
        TVoucherCollect collect(1, 1, 0, Currency(-1));
        ASSERT_TRUE(collect.Open());
        const QStringList shown = saveAndPrint(collect);
        // Fatal, because `first()` on an empty list is not allowed.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().startsWith(QStringLiteral("503"))) << shown.first().toStdString();
    }
    {
        TVoucherOutlay outlay(1, 2, 0);
        ASSERT_TRUE(outlay.Open());
        EXPECT_EQ(saveAndPrint(outlay), QStringList{QStringLiteral("405a.json")});
    }
    {
        TVoucherAdjust adjust(1, 1, 0);
        ASSERT_TRUE(adjust.Open());
        adjust.db().FieldByName(QStringLiteral("Debits")).SetAsCurrency(5);
        EXPECT_EQ(saveAndPrint(adjust), QStringList{QStringLiteral("406.json")});
    }
    // The lists do not go through saveAndPrint, so the record is emptied by hand before each of
    // them.
    previews.clear();
    TDailyTrans journal;
    ASSERT_TRUE(journal.Open());
    journal.btnPrint->click();
    EXPECT_EQ(previews, QStringList{QStringLiteral("404.json")});
    previews.clear();
    TRemainingReceivables list;
    ASSERT_TRUE(list.Open());
    list.btnPrint->click();
    EXPECT_EQ(previews, QStringList{QStringLiteral("401.json")});
    // Messages were last cleared when the adjusting voucher was saved, so this covers its printing
    // and both lists.
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

} // namespace
