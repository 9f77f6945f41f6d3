// The restore window's month and year checks and the backup file they name.
#include "server/database/RestoreRules.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Message 0 accepts the choice, 3 refuses the month, 4 the year, and 5 says the named file is not
// there.
TEST(RestoreRules, MonthAndYearChecksAndTheFileTheyName)
{
    testsupport::TempHome home;
    const QString folder = home.file("Bk") + "/";
    QDir().mkpath(folder);
    // Empty files are enough, because the rules look at the name and whether it exists.
    for (const char *name : {"202612.bak", "142001.bak", "209912.bak"})
        QFile(folder + name).open(QIODevice::WriteOnly);
    struct Case
    {
        const char *month, *year;
        int message;
        const char *file;
    };
    // Month 1 of 1420 becomes 142001.bak, padded to two digits. Years 1420 to 2099 pass; an empty
    // year passes too and leaves the month alone as the name, 12.bak.
    const Case cases[] = {
        {"12", "2026", 0, "202612.bak"},
        {"1", "1420", 0, "142001.bak"},
        {"12", "2099", 0, "209912.bak"},
        {"", "2026", 3, ""},
        {"x", "2026", 3, ""},
        {"13", "2026", 3, ""},
        {"12", "1419", 4, ""},
        {"12", "2100", 4, ""},
        {"12", "abc", 4, ""},
        {"11", "2026", 5, "202611.bak"},
        {"12", "", 5, "12.bak"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.year);
        const RestoreRules::Choice choice = RestoreRules::backupFile(folder, home.path(), c.month, c.year);
        EXPECT_EQ(choice.message, c.message);
        if (*c.file) {
            EXPECT_EQ(choice.file, folder + c.file);
        }
    }
    // With no folder given, the name is built in BackUp under the home.
    const RestoreRules::Choice byDefault = RestoreRules::backupFile("", home.path(), "12", "2026");
    EXPECT_EQ(byDefault.file, QDir(home.path()).filePath("BackUp") + "/202612.bak");
    EXPECT_EQ(RestoreRules::message(5, false), "No backup files at this date.");
}
