// The backup options dialog: what "Ok" hands to the saver and what "Cancel" keeps.
#include "server/ui/General_Options.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCheckBox.h"

#include <QLineEdit>
#include <gtest/gtest.h>

// Checks the backup options dialog through the save callback it is given. "Ok" must pass on the
// edited settings with the last backup date set to 0, while "Cancel" must not call the callback.
// Each case builds its own dialog from the same start settings, so no edit carries over to the
// next.
TEST(BackupOptions, OkResetsTheLastDateAndKeepsOrChangesTheRest)
{
    const BackupSettings start{true, "/srv/backup/", 20261201, 7};
    struct Case
    {
        const char *what;
        bool doBackup;
        const char *path;
        const char *count;
        BackupSettings expected;
    };
    // The date goes from 20261201 to 0 even when nothing else was edited. In the last case the
    // empty count cannot be read as a number, so the 7 from the start settings stays instead of
    // becoming 0.
    const Case cases[] = {
        {"unchanged", true, "/srv/backup/", "7", {true, "/srv/backup/", 0, 7}},
        {"changed", false, "/other/", "2", {false, "/other/", 0, 2}},
        {"count not a number keeps the old count", true, "/srv/backup/", "", {true, "/srv/backup/", 0, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Stays empty unless the callback runs, which shows that "Ok" really reached the saver.
        std::optional<BackupSettings> saved;
        TBackupOptions dialog(start, [&saved](const BackupSettings &s) { saved = s; });
        EXPECT_EQ(dialog.PathPanel->isEnabled(), true);
        dialog.DoBackup->setChecked(c.doBackup);
        dialog.BackupPath->setText(c.path);
        dialog.BackupCount->setText(c.count);
        dialog.OkClick();
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->DoBackup, c.expected.DoBackup);
        EXPECT_EQ(saved->BackupPath, c.expected.BackupPath);
        EXPECT_EQ(saved->BackupLastDate, 0);
        EXPECT_EQ(saved->BackupCount, c.expected.BackupCount);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST(BackupOptions, CancelSavesNothingAndTheCheckBoxEnablesThePanel)
{
    bool saved = false;
    // Backup starts switched off here, so the panel must be disabled before the first click.
    TBackupOptions dialog({false, "/b/", 5, 3}, [&saved](const BackupSettings &) { saved = true; });
    EXPECT_FALSE(dialog.PathPanel->isEnabled());
    dialog.DoBackup->setChecked(true);
    EXPECT_TRUE(dialog.PathPanel->isEnabled());
    dialog.CancelButton->click();
    EXPECT_FALSE(saved);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
