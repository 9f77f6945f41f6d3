// The upgrade window: its captions and the completion message after a chain
// that ran on an older database.
#include "server/ui/DB_Upgrade_Form.h"
#include "server/database/SchemaPieces.h"
#include "platform/base/ProgramHome.h"
#include "tests/support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QDir>
#include <QProgressBar>
#include <gtest/gtest.h>

// Upgrades a database that holds only a Settings table marked as version 4.0, with the upgrade
// window installed, and checks the closing message. The preparing connection has its own block, so
// it is gone before the upgrade opens the file by its path. A separate window is then built just
// to check its captions and size.
TEST(DBUpgradeForm, ShowsTheCompletionMessageOfAChainThatRan)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), "HalvoranSvr");
    QDir().mkpath(home.file("Data"));
    {
        TvelAdoConnection conn;
        ASSERT_TRUE(conn.Open(home.file("Data/Old.db"), true));
        ASSERT_TRUE(conn.Exec(SchemaPieces().createTable("Settings")));
        ASSERT_TRUE(conn.SaveSetting(1, "Version", "4.0"));
    }
    RecordingMessageService boxes;
    TDBUpgrade::install();
    QString error;
    const bool ok = RunDatabaseUpgrade(home.file("Data/Old.db"), &error);
    // Cleared before the result is asserted, so a failed upgrade cannot leave the static factory
    // set for later tests.
    TDBUpgradeChain::setWindowFactory(nullptr);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(boxes.lastText(), "Program upgrade completed to Version:5.0.23");

    TDBUpgrade window;
    EXPECT_EQ(window.FormCap->Caption_e(), "Halvoran System .........");
    EXPECT_EQ(window.manager()->Caption_e(), "Program upgrade");
    // With a minimum of 0 as well, Qt shows a busy bar without a percentage.
    EXPECT_EQ(window.Prog->maximum(), 0);
    EXPECT_EQ(window.size(), QSize(434, 70));
}
