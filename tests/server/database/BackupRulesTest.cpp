/*
 * Checks the date rules and the pruning of month files on their own, without a database or an
 * engine. Dates are numbers of the form yyyymmdd, so comparing them as integers compares days, and
 * their first six digits name the month's file. Deciding is tested as a table of inputs and
 * outcomes, while pruning runs on real files in a temporary folder and is judged by what is left
 * there. Steps within a pruning test build on the files the earlier steps left.
 */
#include "server/database/BackupRules.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using BackupRules::BackupType;
using BackupRules::Decision;

// One row of inputs with its expected plan. The type is compared when the decision is Backup; in
// the other rows it is a filler.
struct DecideCase
{
    int today;
    int last;
    bool exists;
    Decision decision;
    BackupType type;
};

TEST(BackupRules, DecidesWhatTheDailyCheckDoes)
{
    const DecideCase cases[] = {
        {20261201, 0, false, Decision::Backup, BackupType::Full}, // first ever
        {20261202, 20261201, true, Decision::Backup, BackupType::Differential}, // next day appends
        {20261214, 0, true, Decision::Backup, BackupType::Differential}, // options reset the date
        {20270101, 20261231, false, Decision::Backup, BackupType::Full}, // new month, new file
        {20261214, 20261214, true, Decision::AlreadyDone, BackupType::Differential},
        {20261214, 20261214, false, Decision::Backup, BackupType::Full}, // file lost: make it again
        {20261210, 20261214, true, Decision::DateMovedBack, BackupType::Full},
    };
    // The rows for 20261214 with the same last date differ just in whether the file exists:
    // present means already done, missing means a full backup again.
    for (const auto &c : cases) {
        const auto plan = BackupRules::decide(c.today, c.last, c.exists);
        EXPECT_EQ(plan.decision, c.decision) << c.today << " " << c.last << " " << c.exists;
        if (plan.decision == Decision::Backup) {
            EXPECT_EQ(plan.type, c.type) << c.today << " " << c.last;
        }
    }
}

TEST(BackupRules, NamesOneFilePerMonth)
{
    // 20261214 loses its two day digits and becomes 202612; the folder is put in front as given,
    // so it must end with a slash.
    EXPECT_EQ(BackupRules::monthFileName("/srv/BackUp/", 20261214), "/srv/BackUp/202612.bak");
    EXPECT_EQ(BackupRules::monthFileName("B/", 20270105), "B/202701.bak");
}

TEST(BackupRules, PruningKeepsTheNewestNames)
{
    testsupport::TempHome home;
    // The upper-case ending checks that matching and sorting ignore case.
    const QStringList names{"202610.bak", "202612.BAK", "202611.bak", "notes.txt", "202609.zip"};
    for (const QString &n : names) {
        QFile f(home.file(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString folder = home.path() + "/";
    // Of the three month files the two newest stay, so 202610.bak goes.
    ASSERT_TRUE(BackupRules::deleteExtraFiles(2, folder, "*.bak"));
    QDir dir(home.path());
    EXPECT_EQ(dir.entryList({"*.bak"}, QDir::Files, QDir::Name | QDir::IgnoreCase),
              (QStringList{"202611.bak", "202612.BAK"}));
    ASSERT_TRUE(BackupRules::deleteExtraFiles(1, folder, "*.bak"));
    EXPECT_EQ(dir.entryList({"*.bak"}, QDir::Files), QStringList{"202612.BAK"});
    // A count of 0 keeps no match of the pattern, and files outside the pattern are not touched.
    ASSERT_TRUE(BackupRules::deleteExtraFiles(0, folder, "*.zip"));
    EXPECT_TRUE(dir.entryList({"*.zip"}, QDir::Files).isEmpty());
    EXPECT_TRUE(dir.exists("notes.txt"));

    // The file the day's backup went into stays, and files of later dates
    // (the date was moved back) are left alone.
    for (const char *n : {"202609.bak", "202610.bak", "202701.bak", "202702.bak"}) {
        QFile f(home.file(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList later{"202612.BAK", "202701.bak", "202702.bak"};
    // The last argument names the day's file. Later months do not use up the count, so 2 covers
    // 202610 and 202609 and nothing is deleted.
    ASSERT_TRUE(BackupRules::deleteExtraFiles(2, folder, "*.bak", nullptr, folder + "202610.bak"));
    EXPECT_EQ(dir.entryList({"*.bak"}, QDir::Files, QDir::Name | QDir::IgnoreCase),
              (QStringList{"202609.bak", "202610.bak"} + later));
    // With 1 the file of 202609 goes. With 0 even 202610 would be due, but as the day's file it
    // stays.
    for (int count : {1, 0}) {
        ASSERT_TRUE(BackupRules::deleteExtraFiles(count, folder, "*.bak", nullptr, folder + "202610.bak"));
        EXPECT_EQ(dir.entryList({"*.bak"}, QDir::Files, QDir::Name | QDir::IgnoreCase),
                  (QStringList{"202610.bak"} + later))
            << count;
    }
}

// Only regular files of the backup's name form go: never a folder named like
// one (with what is in it), a link (nor the file it names), another file that
// matches the pattern, or a name of no month.
TEST(BackupRules, PruningDeletesOnlyBackupFiles)
{
    testsupport::TempHome home;
    const QString folder = home.path() + "/";
    ASSERT_TRUE(QDir().mkpath(folder + "201901.bak"));
    const auto write = [](const QString &file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    write(folder + "201901.bak/inside.txt");
    write(folder + "target.txt");
    ASSERT_TRUE(QFile::link(folder + "target.txt", folder + "201902.bak"));
    // Month 13, month 00, seven digits, five digits and a leading dot all miss the name form. Just
    // 201903.bak, 201904.bak and 201906.zip fit it.
    for (const char *n : {"notes.bak", "201913.bak", "201900.bak", "2019011.bak", "20190.bak", "201903.bak",
                          "201904.bak", ".201905.bak", "201906.zip"})
        write(folder + n);
    // A count of 0 spares nothing for being new, so whatever survives does so because of its name
    // or kind.
    ASSERT_TRUE(BackupRules::deleteExtraFiles(0, folder, "*.bak"));
    ASSERT_TRUE(BackupRules::deleteExtraFiles(0, folder, "*.zip"));
    // Hidden is needed to see the dot file, and System to list the link even if its target were
    // gone; otherwise a wrong deletion could go unnoticed or be misread.
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    // Plain string order, independent of the directory's own sorting; the dot sorts before digits,
    // so 20190.bak comes before 201900.bak.
    left.sort();
    EXPECT_EQ(left, (QStringList{".201905.bak", "20190.bak", "201900.bak", "201901.bak", "2019011.bak", "201902.bak",
                                 "201913.bak", "notes.bak", "target.txt"}));
    EXPECT_TRUE(QFile::exists(folder + "201901.bak/inside.txt"));
}

} // namespace
