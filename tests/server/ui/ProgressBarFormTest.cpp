// The progress window of backups and restores: captions with the percentage,
// and the engine showing it around its statement.
#include "server/ui/ProgressBar_Form.h"
#include "server/database/BackUp_RestoreSQLServer.h"
#include "tests/support/TestSupport.h"
#include "toolkit/TvelForm.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <gtest/gtest.h>

// Checks the progress window on its own and then as the backup engine uses it. The first test
// steps the window and reads the percentage in its captions. The second gives the engine a factory
// that notes its arguments and returns the real window, then checks that one was asked for and
// that none is left afterwards.
TEST(ProgressBarForm, CaptionsCarryTheRoundedPercentage)
{
    auto form = TProgressBarForm::CreateProgress(0, 3, QStringLiteral("انتظر "), QStringLiteral("Wait "));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    struct Step
    {
        int increment;
        const char *english;
    };
    // Of three steps, one is 33.3% and two are 66.7%; the expected 67 shows rounding, where
    // cutting off would give 66.
    const Step steps[] = {{1, "Wait [33%]"}, {1, "Wait [67%]"}, {1, "Wait [100%]"}};
    for (const Step &s : steps) {
        form->IncreaseProgressBar(s.increment);
        EXPECT_EQ(form->manager()->Caption_e(), QString::fromUtf8(s.english));
    }
    EXPECT_EQ(form->manager()->Caption_a(), QStringLiteral("انتظر [100%]"));
}

TEST(ProgressBarForm, BackupShowsTheWindowWhileItRunsAndClosesIt)
{
    testsupport::TempHome home;
    TvelAdoConnection conn;
    ASSERT_TRUE(conn.Open(home.file("Data/HalvoranDB.db"), true));
    ASSERT_TRUE(conn.Exec("Create Table [T] ([A] Integer)"));
    QStringList seen;
    BackUpRestoreSQLServer::setProgressFactory(
        [&seen](int min, int max, const QString &a, const QString &e) -> std::unique_ptr<BackupProgress> {
            seen << QStringLiteral("%1-%2 %3").arg(min).arg(max).arg(e);
            return TProgressBarForm::CreateProgress(min, max, a, e);
        });
    QDir().mkpath(home.file("BackUp"));
    BackUpRestoreSQLServer engine;
    ASSERT_TRUE(engine.SQLServerDBBackup("HalvoranDB", home.file("BackUp/202612.bak"), TBackupType::btFULL, conn));
    // The factory is static and refers to the local list seen, so it must not outlive this test.
    BackUpRestoreSQLServer::setProgressFactory(nullptr);
    EXPECT_EQ(seen, QStringList{"0-4 Please wait until process of backup complete "});
    // Qt lists hidden top-level windows here too, so the progress window must be destroyed, not
    // merely hidden.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TProgressBarForm *>(w), nullptr);
}
