// The daily backup and the restore of the server: full set on the month's first
// day, differential sets later, the date rules with their question, restores
// of either set type, the file of another database, and pruning.
#include "server/database/BackUp_RestoreSQLServer.h"
#include "platform/sql/BackupCommands.h"
#include "platform/sql/BackupSet.h"
#include "platform/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"
#include "toolkit/core/CoreNotice.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Fixture around one live database in a temporary home. The engine's clock and the yes/no question
// are replaced by members, so a test picks the day through backupOn, the reply through answer, and
// then inspects the month file with sets() and the table with names().
class BackUpRestoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(conn.Open(home.file("Data/HalvoranDB.db"), true)) << conn.ErrorMessage().toStdString();
        ASSERT_TRUE(conn.Exec("Create Table [Patients] ([Id] Integer Not Null Primary Key, [Name] VarChar(60))"));
        // The apostrophe in the folder name makes each path here one that breaks an SQL literal
        // unless it is doubled. The closing slash lets tests append a bare file name.
        folder = home.file("Back'Up") + QLatin1Char('/');
        QDir().mkpath(folder);
        // The clock reads today when it is called, not when it is set, so assigning today later
        // moves the server's date.
        engine.setServerClock([this] { return QDateTime(today, QTime(9, 0)); });
        // The handler is shared by the whole process and captures this fixture, so TearDown must
        // put the earlier one back before the fixture is destroyed.
        previous = CoreNotice::setQuestionHandler([this](const QString &text, bool, CoreNotice::Style) {
            questions << text;
            return answer;
        });
        // Server options outlive a test; resetting them before and after keeps one test's switched
        // option out of the next.
        sql::resetServerOptions();
    }
    void TearDown() override
    {
        CoreNotice::setQuestionHandler(previous);
        sql::resetServerOptions();
    }
    // A failed assertion leaves just this helper, not the calling test, which then goes on without
    // the row.
    void add(int id, const QString &name)
    {
        ASSERT_TRUE(conn.ExecStatement("Insert Into Patients (Id, Name) Values (?, ?)", {id, name}));
    }
    // Ordering by Id makes the list comparable as a whole. A query that fails gives an empty list,
    // the same as an empty table.
    QStringList names()
    {
        QStringList out;
        if (auto r = conn.OpenRecordSet("Select Name From Patients Order By Id"))
            for (const auto &row : r->rows)
                out << row[0].toString();
        return out;
    }
    // The result of readHeaders is dropped, so a file without readable sets shows up as an empty
    // list. Callers check the size before they index.
    QVector<sql::BackupSetHeader> sets(const QString &file)
    {
        QVector<sql::BackupSetHeader> out;
        sql::BackupSetFile::readHeaders(file, &out);
        return out;
    }
    // The day must be set before the call because the engine asks the clock during it. lastDate is
    // updated by the engine and carried into the next call, as stored options would be. True also
    // comes back when the day's backup already exists and nothing is written.
    bool backupOn(const QDate &day)
    {
        today = day;
        return engine.BackUpSQLDataBase("HalvoranDB", folder, conn, lastDate);
    }

    testsupport::TempHome home;
    TvelAdoConnection conn;
    BackUpRestoreSQLServer engine;
    QString folder;
    QDate today;
    // Date of the last backup as the number yyyymmdd, so 2026-12-05 is 20261205 and later days
    // compare greater; 0 stands for no recorded backup.
    int lastDate = 0;
    // Reply to a question; a test that does not set it declines.
    bool answer = false;
    QStringList questions;
    CoreNotice::QuestionHandler previous;
};

TEST_F(BackUpRestoreTest, FirstDayOfTheMonthIsFullLaterDaysDifferentialAndRestoresGiveTheRowsOfTheirDay)
{
    add(1, "Ali");
    ASSERT_TRUE(backupOn(QDate(2026, 12, 1)));
    EXPECT_EQ(lastDate, 20261201);
    add(2, "Huda");
    ASSERT_TRUE(backupOn(QDate(2026, 12, 2)));
    add(3, "Omar");
    // Omar is already in the table but misses this call, so he first appears in the set of the
    // 5th: four calls leave three sets.
    ASSERT_TRUE(backupOn(QDate(2026, 12, 2))); // today's backup exists: nothing written
    ASSERT_TRUE(backupOn(QDate(2026, 12, 5)));
    // Added after the last backup, so no set holds this row and each restore below must make it
    // disappear.
    add(4, "Late");

    const QString file = folder + "202612.bak";
    const auto list = sets(file);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].backupType, 1);
    EXPECT_EQ(list[1].backupType, 5);
    EXPECT_EQ(list[2].backupType, 5);
    EXPECT_EQ(lastDate, 20261205);
    EXPECT_TRUE(questions.isEmpty());

    // The last two arguments are the set type and its position in the file, counted from 1.
    // Position 2 is the differential of the 2nd, which needs the full set at position 1 beneath
    // it.
    ASSERT_TRUE(engine.RestoreSQLDataBase("HalvoranDB", file, conn, 5, 2)) << engine.lastError().toStdString();
    EXPECT_EQ(names(), (QStringList{"Ali", "Huda"}));
    ASSERT_TRUE(engine.RestoreSQLDataBase("HalvoranDB", file, conn, 1, 1)) << engine.lastError().toStdString();
    EXPECT_EQ(names(), (QStringList{"Ali"}));
    // Going forward again after the restore of day 1 shows that the rows come from the file and
    // not from what the database held before the call.
    ASSERT_TRUE(engine.RestoreSQLDataBase("HalvoranDB", file, conn, 5, 3));
    EXPECT_EQ(names(), (QStringList{"Ali", "Huda", "Omar"}));
    // Position 1 holds a set of type 1, so asking for type 2 is refused, and the rows of the
    // previous restore must still be there.
    EXPECT_FALSE(engine.RestoreSQLDataBase("HalvoranDB", file, conn, 2, 1));
    EXPECT_EQ(names(), (QStringList{"Ali", "Huda", "Omar"}));
}

// With lastDate at 20261201 the second call would count as already done. At 0 that check cannot
// match, so a set is written, and since the month's file exists it is a differential.
TEST_F(BackUpRestoreTest, ExistingMonthFileWithNoLastDateTakesADifferentialSet)
{
    ASSERT_TRUE(backupOn(QDate(2026, 12, 1)));
    lastDate = 0; // the options dialog was confirmed
    ASSERT_TRUE(backupOn(QDate(2026, 12, 1)));
    const auto list = sets(folder + "202612.bak");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].backupType, 5);
}

TEST_F(BackUpRestoreTest, DateMovedBackAsksAndOnlyYesReplacesTheLaterFile)
{
    ASSERT_TRUE(backupOn(QDate(2027, 1, 10)));
    // 20261203 is below 20270110, which raises the question. The default answer declines, so the
    // call returns false and writes nothing.
    ASSERT_TRUE(backupOn(QDate(2026, 12, 3)) == false);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.value(0).contains("System date has been changed"));
    // Keeping the later date means the next call meets the same condition and asks again, which
    // the second half of this test relies on.
    EXPECT_EQ(lastDate, 20270110);
    EXPECT_TRUE(QFile::exists(folder + "202701.bak"));
    EXPECT_FALSE(QFile::exists(folder + "202612.bak"));

    EXPECT_EQ(engine.report().toStdString(), "Today's date (2026-12-03) is before the last backup's (2027-01-10) and "
                                             "deleting the backups of later dates was declined: no backup was made "
                                             "today");

    answer = true;
    ASSERT_TRUE(backupOn(QDate(2026, 12, 3)));
    EXPECT_EQ(lastDate, 20261203);
    EXPECT_FALSE(QFile::exists(folder + "202701.bak"));
    const auto list = sets(folder + "202612.bak");
    // No December file existed, so agreeing gives a new file whose single set is full.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].backupType, 1);
    EXPECT_EQ(engine.report().toStdString(),
              QStringLiteral("Today's date (2026-12-03) is before the last backup's (2027-01-10): the backup file of "
                             "later dates %1 was deleted as agreed, and a full backup was made into %2")
                  .arg(folder + "202701.bak", folder + "202612.bak")
                  .toStdString());
}

// Where no one can be asked (a server without windows) the day's backup is
// still made, beside the backups of later dates, which stay; the report says
// what was done and why.
TEST_F(BackUpRestoreTest, DateMovedBackWithNoOneToAskMakesTheDaysBackupAndDeletesNothing)
{
    // An empty handler means no one can be asked, which differs from a handler that answers no:
    // that one ends without a backup, this one still makes it.
    CoreNotice::setQuestionHandler({});
    add(1, "Jan10");
    ASSERT_TRUE(backupOn(QDate(2027, 1, 10)));
    add(2, "Dec1");
    ASSERT_TRUE(backupOn(QDate(2026, 12, 1))) << engine.lastError().toStdString();
    EXPECT_EQ(lastDate, 20261201);
    EXPECT_TRUE(engine.report().startsWith("Today's date (2026-12-01) is before the last backup's (2027-01-10): "
                                           "there was no one to ask whether to delete the backups of later dates, so "
                                           "none was deleted, and a full backup was made into "))
        << engine.report().toStdString();
    EXPECT_EQ(sets(folder + "202701.bak").size(), 1);
    ASSERT_EQ(sets(folder + "202612.bak").size(), 1);

    // The next day goes on from it; back into a month that has backups, a
    // full set is appended to them.
    add(3, "Dec2");
    // lastDate went back to 20261201 with the previous call, so the 2nd is an ordinary next day: a
    // differential and an empty report.
    ASSERT_TRUE(backupOn(QDate(2026, 12, 2)));
    EXPECT_TRUE(engine.report().isEmpty());
    // The date moves back twice: the 30th is before 20261202 and starts the November file, then
    // the 29th is before 20261130 and finds that file there, so a second full set is appended.
    ASSERT_TRUE(backupOn(QDate(2026, 11, 30)));
    ASSERT_TRUE(backupOn(QDate(2026, 11, 29)));
    const auto list = sets(folder + "202611.bak");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].backupType, 1);
    const auto december = sets(folder + "202612.bak");
    ASSERT_EQ(december.size(), 2);
    EXPECT_EQ(december[1].backupType, 5);
    // The November backups made in between do not disturb this one, since its base is the full set
    // at position 1 of the same file.
    ASSERT_TRUE(engine.RestoreSQLDataBase("HalvoranDB", folder + "202612.bak", conn, 5, 2));
    EXPECT_EQ(names(), (QStringList{"Jan10", "Dec1", "Dec2"}));
    ASSERT_TRUE(engine.RestoreSQLDataBase("HalvoranDB", folder + "202701.bak", conn, 1, 1));
    EXPECT_EQ(names(), (QStringList{"Jan10"}));
    EXPECT_TRUE(questions.isEmpty());
}

// Agreeing deletes January's file, which is later than the 20th, but not December's own. The new
// set is full although the file exists, where an ordinary later day would append a differential.
TEST_F(BackUpRestoreTest, DateMovedBackIntoAMonthWithBackupsKeepsThemAndAppendsAFullSet)
{
    ASSERT_TRUE(backupOn(QDate(2026, 12, 1)));
    ASSERT_TRUE(backupOn(QDate(2027, 1, 5)));
    answer = true;
    ASSERT_TRUE(backupOn(QDate(2026, 12, 20)));
    EXPECT_FALSE(QFile::exists(folder + "202701.bak"));
    const auto list = sets(folder + "202612.bak");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].backupType, 1);
    EXPECT_EQ(list[1].backupType, 1);
    EXPECT_EQ(lastDate, 20261220);
}

TEST_F(BackUpRestoreTest, EverySetOfAFileWithTwoFullSetsRestoresItsOwnDay)
{
    // Day 1 full; the clock runs ahead into January and back to the 20th,
    // which appends a second full set; day 21 a differential on that one.
    add(1, "Day1");
    ASSERT_TRUE(backupOn(QDate(2026, 12, 1)));
    ASSERT_TRUE(backupOn(QDate(2027, 1, 5)));
    answer = true;
    add(2, "Day20");
    ASSERT_TRUE(backupOn(QDate(2026, 12, 20)));
    add(3, "Day21");
    ASSERT_TRUE(backupOn(QDate(2026, 12, 21)));
    add(4, "Later");

    const QString file = folder + "202612.bak";
    const auto list = sets(file);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].backupType, 1);
    ASSERT_EQ(list[2].backupType, 5);
    // The differential must name the second full set as its base. Built on the first, it would be
    // restored over the wrong rows.
    EXPECT_EQ(list[2].baseGuid, list[1].setGuid);

    // The order matters: the last case leaves the table at Day1 alone, which the refused restore
    // after the loop is compared with.
    const struct
    {
        int type, position;
        QStringList rows;
    } cases[] = {
        {1, 2, {"Day1", "Day20"}},
        {5, 3, {"Day1", "Day20", "Day21"}},
        {1, 1, {"Day1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        ASSERT_TRUE(engine.RestoreSQLDataBase("HalvoranDB", file, conn, c.type, c.position))
            << engine.lastError().toStdString();
        EXPECT_EQ(names(), c.rows);
    }
    // A differential set asked for as a position that holds no such set.
    EXPECT_FALSE(engine.RestoreSQLDataBase("HalvoranDB", file, conn, 5, 2));
    EXPECT_FALSE(engine.lastError().isEmpty());
    // Position 2 holds a full set, so type 5 is refused there before the data is touched.
    EXPECT_EQ(names(), (QStringList{"Day1"}));
}

TEST_F(BackUpRestoreTest, MonthFileOfAnotherDatabaseIsReplacedOnlyWhenTheUserAgrees)
{
    {
        QString error;
        // Opened in a block of its own, so this connection is closed before the engine works on
        // the file it wrote.
        auto other = sql::SqlConnection::open(home.file("Data/OtherDB.db"), &error, true);
        ASSERT_TRUE(other);
        other->execute("Create Table [T] ([A] Integer)");
        sql::BackupCommandScope scope(*other);
        // The path stands inside an N'...' literal, so its apostrophe is doubled: Back'Up becomes
        // Back''Up.
        ASSERT_TRUE(other
                        ->execute(QStringLiteral("BACKUP DATABASE [OtherDB] TO DISK = N'%1'")
                                      .arg(QString(folder + "202612.bak").replace("'", "''")))
                        .ok);
    }
    const QString file = folder + "202612.bak";
    // Calls the backup step directly, without the date rules. Declining returns false and leaves
    // the other database's set in the file.
    ASSERT_FALSE(engine.SQLServerDBBackup("HalvoranDB", file, TBackupType::btDIFF, conn));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(sets(file).value(0).databaseName, "OtherDB");
    // Still 0 after a refusal and 1 after the agreed replacement below, so the option is switched
    // on along the path that replaces the file.
    EXPECT_EQ(sql::serverOption("Ole Automation Procedures"), 0);

    answer = true;
    ASSERT_TRUE(engine.SQLServerDBBackup("HalvoranDB", file, TBackupType::btDIFF, conn));
    const auto list = sets(file);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].databaseName, "HalvoranDB");
    // A differential was asked for, but the replaced file holds no full set of this database to
    // build on, so a full one is written.
    EXPECT_EQ(list[0].backupType, 1);
    EXPECT_EQ(sql::serverOption("Ole Automation Procedures"), 1);
}

// What a backup killed while it writes its set leaves: the start record of
// the set still bare (it is completed last) and part of its data.
void cutShortLastSet(const QString &file, const QVector<sql::BackupSetHeader> &sets)
{
    ASSERT_FALSE(sets.isEmpty());
    const sql::BackupSetHeader &last = sets.last();
    // The start record is the 32 bytes just before the data. Its first 8 stay and the other 24 are
    // zeroed: with data at 1000 the record starts at 968 and bytes 976 to 999 are cleared.
    const qint64 start = last.dataOffset - 32;
    QFile f(file);
    // ReadWrite keeps the existing content; WriteOnly alone would empty the file on opening.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(start + 8));
    ASSERT_EQ(f.write(QByteArray(24, '\0')), 24);
    // Ends the file halfway through the set's data, as if writing had stopped there.
    ASSERT_TRUE(f.resize(last.dataOffset + last.dataBytes / 2));
}

// A month's file that a backup cut short left with no complete set gets a
// full set in place of what is there; a differential set cut short is
// dropped by the next one. Each restores the rows of its day.
TEST_F(BackUpRestoreTest, ABackupCutShortNeverBlocksTheNextOne)
{
    const QString file = folder + "202612.bak";
    struct Case
    {
        const char *what;
        int lastBefore; // the last backup date that stayed when the backup was cut short
    };
    // The three dates lead the rules down different paths. The last equals the day itself, which
    // would count as already done if the file's mere existence were enough.
    for (const Case &c : {Case{"first backup ever", 0}, Case{"first of the month", 20261130},
                          Case{"again on the same day", 20261201}}) {
        SCOPED_TRACE(c.what);
        // lastDate is already the 1st from the second round on, so the file has to be gone for the
        // next call to write a fresh full set.
        QFile::remove(file);
        // The day part gives distinct keys, 100, 130 and 101, since rows pile up over the rounds.
        add(100 + c.lastBefore % 100, "Full");
        ASSERT_TRUE(backupOn(QDate(2026, 12, 1)));
        cutShortLastSet(file, sets(file));
        ASSERT_TRUE(sets(file).isEmpty()) << "the restore dialog lists nothing of it";
        // Puts the date back to what was stored before the backup that was cut short.
        lastDate = c.lastBefore;
        ASSERT_TRUE(backupOn(QDate(2026, 12, 1))) << engine.lastError().toStdString();
        EXPECT_TRUE(engine.report().contains("held no complete backup")) << engine.report().toStdString();
        EXPECT_TRUE(engine.report().contains(file)) << engine.report().toStdString();
        EXPECT_EQ(lastDate, 20261201);
        const auto list = sets(file);
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].backupType, 1);
    }
    const QStringList atFull = names();

    add(200, "Day2");
    ASSERT_TRUE(backupOn(QDate(2026, 12, 2)));
    EXPECT_TRUE(engine.report().isEmpty());
    cutShortLastSet(file, sets(file));
    ASSERT_EQ(sets(file).size(), 1) << "the differential set cut short is not listed";
    // The completed call had moved the date to the 2nd; left there, the repeat would be taken as
    // already done.
    lastDate = 20261201;
    ASSERT_TRUE(backupOn(QDate(2026, 12, 2))) << engine.lastError().toStdString();
    EXPECT_TRUE(engine.report().isEmpty()) << "a differential set cut short is dropped as a matter of course";
    const auto list = sets(file);
    // Two sets and not three: the new differential takes the place of the damaged one instead of
    // following it.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].backupType, 5);
    EXPECT_TRUE(questions.isEmpty());

    add(300, "Later");
    ASSERT_TRUE(engine.RestoreSQLDataBase("HalvoranDB", file, conn, 1, 1)) << engine.lastError().toStdString();
    EXPECT_EQ(names(), atFull);
    ASSERT_TRUE(engine.RestoreSQLDataBase("HalvoranDB", file, conn, 5, 2)) << engine.lastError().toStdString();
    EXPECT_EQ(names(), atFull + QStringList{"Day2"});
    // Reads the restored database file through a separate read-only connection. integrity_check
    // gives the single row "ok" when it finds no damage, and the text must be compared before
    // finalize frees it.
    sqlite3 *check = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(home.file("Data/HalvoranDB.db").toUtf8().constData(), &check, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt *verdict = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(check, "PRAGMA integrity_check", -1, &verdict, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(verdict), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(verdict, 0)), "ok");
    sqlite3_finalize(verdict);
    sqlite3_close_v2(check);
}

// Month names sort by date, so with a count of 1 the files 202610 and 202611 go and 202612 stays.
TEST_F(BackUpRestoreTest, PruningWithCountOneKeepsOnlyTheNewestMonthFile)
{
    ASSERT_TRUE(backupOn(QDate(2026, 10, 30)));
    ASSERT_TRUE(backupOn(QDate(2026, 11, 2)));
    ASSERT_TRUE(backupOn(QDate(2026, 12, 1)));
    ASSERT_TRUE(engine.DeleteLocalExtraBackupFiles(1, folder, "*.bak"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"202612.bak"});
}

TEST_F(BackUpRestoreTest, FileExistenceOnTheDatabaseServer)
{
    ASSERT_TRUE(backupOn(QDate(2026, 12, 1)));
    EXPECT_TRUE(engine.IsSQlFileExist(folder + "202612.bak", conn));
    EXPECT_FALSE(engine.IsSQlFileExist(folder + "202611.bak", conn));
    // The folder exists but is not a file, so the answer is no.
    EXPECT_FALSE(engine.IsSQlFileExist(folder, conn));
}

} // namespace

namespace {

// Stands outside the fixture because SetUp installs a clock, and the engine here must have none to
// fall back on the database.
TEST(BackUpRestoreClock, ServerDateComesFromTheDatabaseWhenNoClockIsSet)
{
    testsupport::TempHome home;
    TvelAdoConnection conn;
    ASSERT_TRUE(conn.Open(home.file("Data/HalvoranDB.db"), true));
    QVariantList row(1);
    ASSERT_TRUE(conn.DLookup("Select getdate()", row));
    ASSERT_TRUE(row[0].toDateTime().isValid()) << row[0].toString().toStdString();
    BackUpRestoreSQLServer engine;
    // Five seconds either way absorb a coarser or rounded database time, yet still catch a time in
    // another zone than the local one.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    const QDateTime server = engine.GetSQLServerDate(conn);
    EXPECT_GE(server, before);
    EXPECT_LE(server, QDateTime::currentDateTime().addSecs(5));
}

} // namespace
