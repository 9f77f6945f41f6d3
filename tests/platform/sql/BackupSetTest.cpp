// Backup files: full and differential sets in one file, their header list,
// restores of either kind, damaged and cut-short files, snapshots taken while
// another connection writes, and the server's file and option procedures.
#include "platform/sql/BackupCommands.h"
#include "platform/sql/BackupSet.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/WriteGate.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using namespace sql;

namespace {

// Gives each test its own database with a Patients table and a path for a backup file that does
// not exist yet. Backups to that path collect as numbered sets in the one file, so the order of a
// test's backup calls decides the set numbers its restores use.
class BackupSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        db = SqlConnection::open(home.file("Data/Clinic.db"), &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        // Backup and restore statements are refused on a connection until this is called.
        enableBackupCommands(*db);
        run("Create Table [Patients] ([Id] Integer Not Null Primary Key, [Name] VarChar(60), [Notes] Text)");
        bak = home.file("BackUp/202612.bak");
        QDir().mkpath(home.file("BackUp"));
    }
    // For statements that must succeed. A failure is recorded but the test goes on with the
    // result; tests that expect a refusal call db->execute() themselves.
    SqlResult run(const QString &tsql)
    {
        SqlResult r = db->execute(tsql);
        EXPECT_TRUE(r.ok) << tsql.toStdString() << ": " << r.error.toStdString();
        return r;
    }
    // Both ends are included. Names are P1, P2 and so on, and notesLength sets how much room a row
    // takes: addPatients(4, 1500, 2000) adds 1497 rows with nearly 3 million letters of notes,
    // enough to make the file grow.
    void addPatients(int from, int to, int notesLength = 10)
    {
        ASSERT_TRUE(db->beginTransaction());
        for (int i = from; i <= to; ++i)
            db->execute(QStringLiteral("Insert Into Patients (Id, Name, Notes) Values (?, ?, ?)"),
                        {i, QStringLiteral("P%1").arg(i), QString(notesLength, QChar(u'a' + i % 26))});
        ASSERT_TRUE(db->commit());
    }
    // Ordered by Id, so that a list can be compared with a fixed one whatever the order of the
    // inserts.
    QStringList names()
    {
        QStringList out;
        for (const auto &row : run("Select Name From Patients Order By Id").rows)
            out << row[0].toString();
        return out;
    }
    QString backupSql(bool differential) const
    {
        // Both values go in by one arg() call, so a percent sign in the path is not taken for a
        // second placeholder.
        return QStringLiteral("BACKUP DATABASE [Clinic] TO DISK = N'%1' %2")
            .arg(bak, differential ? QStringLiteral(" WITH DIFFERENTIAL ") : QString());
    }
    // Set 1 is the full set in these tests, as the full backup is the first one written to the
    // file. REPLACE permits overwriting the existing database.
    QString restoreFullSql() const
    {
        return QStringLiteral(
                   "RESTORE DATABASE [Clinic] FROM  DISK = N'%1' WITH  FILE = 1,  NOUNLOAD,  REPLACE,  STATS = 10")
            .arg(bak);
    }
    // One batch of four statements: take the database for a single user, restore the full set with
    // NORECOVERY so that another set can follow, restore the differential set on top, and open the
    // database to all again. The position counts from 1 within the file, so the first differential
    // after the full set is 2.
    QString restoreDiffSql(int position) const
    {
        return QStringLiteral(
                   " Alter Database [Clinic]  SET SINGLE_USER WITH  ROLLBACK IMMEDIATE;  RESTORE DATABASE [Clinic] FROM  DISK = N'%1' "
                   " WITH  FILE = 1,  NORECOVERY,  NOUNLOAD,  REPLACE; RESTORE DATABASE [Clinic] FROM  DISK = N'%1' WITH  FILE =%2,"
                   "  NOUNLOAD,  REPLACE,  STATS = 10;  Alter Database [Clinic] SET MULTI_USER;")
            .arg(bak)
            .arg(position);
    }
    // Reads the file directly, without SQL, which gives the tests offsets, stored sizes and
    // checksum kinds.
    QVector<BackupSetHeader> headers()
    {
        QVector<BackupSetHeader> sets;
        const BackupOutcome o = BackupSetFile::readHeaders(bak, &sets);
        EXPECT_TRUE(o.ok) << o.error.toStdString();
        return sets;
    }

    // Declared before db, so the connection is closed before the folder object is destroyed.
    testsupport::TempHome home;
    std::unique_ptr<SqlConnection> db;
    QString bak;
};

TEST_F(BackupSetTest, DifferentialSetRestoresOnTopOfTheFullSetAndEachRestoreGivesTheRowsOfItsTime)
{
    addPatients(1, 3);
    run(backupSql(false));
    run("Update Patients Set Name = 'Changed' Where Id = 2");
    addPatients(4, 4);
    run(backupSql(true));
    const QStringList atDifferential = names();
    // These changes come after the first differential set, so the two differential sets must
    // restore to different rows.
    run("Delete From Patients Where Id = 1");
    addPatients(5, 6);
    run(backupSql(true));

    const SqlResult list = run(QStringLiteral("RESTORE HeaderOnly from DISK = N'%1'").arg(bak));
    ASSERT_EQ(list.rows.size(), 3);
    // Finds a column by its name. A missing one is reported as a failure, and index 0 is returned
    // so that the caller can still index the row.
    auto col = [&](const char *name) {
        for (int i = 0; i < list.columns.size(); ++i)
            if (list.columns[i].name == QLatin1String(name))
                return i;
        ADD_FAILURE() << name;
        return 0;
    };
    // In SQL Server's header list, 1 stands for a full database backup and 5 for a differential
    // one.
    const int expectedTypes[] = {1, 5, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.rows[i][col("Position")].toInt(), i + 1);
        EXPECT_EQ(list.rows[i][col("BackupType")].toInt(), expectedTypes[i]);
        EXPECT_TRUE(list.rows[i][col("BackupFinishDate")].toDateTime().isValid());
        EXPECT_EQ(list.rows[i][col("DatabaseName")].toString(), "Clinic");
    }

    // Set 2 must bring back P1, deleted since, and drop P5 and P6, added since.
    run(restoreDiffSql(2));
    EXPECT_EQ(names(), atDifferential);
    EXPECT_EQ(atDifferential, (QStringList{"P1", "Changed", "P3", "P4"}));

    run(restoreFullSql());
    EXPECT_EQ(names(), (QStringList{"P1", "P2", "P3"}));

    // Set 3 goes straight onto the full set, without set 2, and still yields the changed name and
    // P4. A differential set therefore holds all changes since the full set, not just those since
    // the previous differential.
    run(restoreDiffSql(3));
    EXPECT_EQ(names(), (QStringList{"Changed", "P3", "P4", "P5", "P6"}));
    // The image a restore works in must be gone once the restore has ended.
    EXPECT_FALSE(QFile::exists(home.file("Data/Clinic.db.restoring")));
}

// The file's gate takes a database file shorter than it was ever seen for a
// file cut short, and stops every write. A restore of an older, smaller
// database writes the file anew in place, and the engine then makes it
// shorter: that is no fault, and the writes go on.
TEST_F(BackupSetTest, ARestoreOfASmallerDatabaseUnderTheFilesGateLeavesItsWritesOpen)
{
    addPatients(1, 3);
    run(backupSql(false));
    addPatients(4, 1500, 2000);
    const QString file = home.file("Data/Clinic.db");
    // Moves the logged pages into the database file; until then its size on disk need not show the
    // new rows.
    db->checkpointLog();
    const qint64 grown = QFileInfo(file).size();
    const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
    // This check lets the gate see the file at its large size. It has to come before the restore,
    // or there would be no greater size to compare the smaller file with.
    ASSERT_EQ(gate->check(), WriteGate::Fault::None);
    run(restoreFullSql());
    // The file is shorter only after the restored content has gone through the log into it, so the
    // size is compared after this.
    db->checkpointLog();
    ASSERT_LT(QFileInfo(file).size(), grown) << "the restored database is the smaller one";
    // The write after the shrinking is the point of the test: the gate must let it through and
    // report no loss.
    run("Insert Into Patients (Id, Name) Values (4, 'After')");
    EXPECT_EQ(gate->check(), WriteGate::Fault::None);
    EXPECT_FALSE(gate->lost());
    EXPECT_EQ(names(), (QStringList{"P1", "P2", "P3", "After"}));
}

// A restore cut off (its process killed) leaves its work files: the image
// and the image's log and shared-memory files. They are removed; what is no
// plain file under such a name (a folder, a link) is left and named, and
// neither the link's target nor the database is touched.
TEST_F(BackupSetTest, TheWorkFilesOfARestoreThatDidNotEndAreRemovedAndWhatIsNoPlainFileIsNamed)
{
    addPatients(1, 3);
    const QString file = home.file("Data/Clinic.db");
    const QString image = restoreImageOf(file);
    EXPECT_EQ(image, file + ".restoring");
    for (const QString &plain : {image, image + "-wal"}) {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("part of an image") > 0);
    }
    // A folder under one work file name and a link under another stand for what must not be
    // removed.
    ASSERT_TRUE(QDir().mkpath(image + "-shm"));
    const QString target = home.file("elsewhere.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("kept") > 0);
    }
    // The link points at a file with content, so a removal that followed links would show as a
    // missing target.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(image + "-journal").constData()), 0);

    const RestoreLeftovers found = removeRestoreLeftovers(file);
    // The lists are compared in order: the image first, then the files named after it.
    EXPECT_EQ(found.removed, (QStringList{image, image + "-wal"}));
    EXPECT_EQ(found.left, (QStringList{image + "-shm", image + "-journal"}));
    EXPECT_FALSE(QFile::exists(image));
    EXPECT_FALSE(QFile::exists(image + "-wal"));
    EXPECT_TRUE(QFileInfo(image + "-shm").isDir());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(names(), (QStringList{"P1", "P2", "P3"}));
    // Nothing left to do a second time.
    QDir(image + "-shm").removeRecursively();
    // Removes the link itself, not its target.
    QFile::remove(image + "-journal");
    const RestoreLeftovers again = removeRestoreLeftovers(file);
    EXPECT_TRUE(again.removed.isEmpty());
    EXPECT_TRUE(again.left.isEmpty());
}

TEST_F(BackupSetTest, ADatabaseWithAnIndexOnTextRestores)
{
    // The index orders by the Arabic collation, which the check of the
    // restored image needs as well.
    run("Create Index [ByName] On [Patients] ([Name])");
    addPatients(1, 2);
    run(backupSql(false));
    addPatients(3, 3);
    run(restoreFullSql());
    EXPECT_EQ(names(), (QStringList{"P1", "P2"}));
    // The small p finds P1, so the comparison in the restored database still ignores case.
    EXPECT_EQ(run("Select Count(*) From Patients Where Name = 'p1'").rows.value(0).value(0).toInt(), 1);
}

TEST_F(BackupSetTest, DifferentialOfOneChangedRowIsMuchSmallerThanTheFullSet)
{
    // 3000 notes of 300 letters are 900,000 letters, which gives the full set its more than 200
    // pages.
    addPatients(1, 3000, 300);
    run(backupSql(false));
    run("Update Patients Set Name = 'One change' Where Id = 1500");
    run(backupSql(true));
    const auto sets = headers();
    ASSERT_EQ(sets.size(), 2);
    EXPECT_GT(sets[0].storedPages, 200);
    // One changed row touches few pages, and only pages changed since the full set are stored.
    // Were unchanged pages stored too, this bound would break at once.
    EXPECT_LE(sets[1].storedPages, 4);
    EXPECT_LT(sets[1].backupSize() * 20, sets[0].backupSize());
}

TEST_F(BackupSetTest, RefusedRequestsLeaveTheDatabaseAndTheFileAsTheyWere)
{
    addPatients(1, 2);
    struct Case
    {
        const char *what;
        QString sql;
    };
    // These run while there is no backup file, and the check after the loop makes sure that none
    // of them created one.
    const Case cases[] = {
        {"differential without a file", backupSql(true)},
        {"header list of a missing file", QStringLiteral("RESTORE HeaderOnly from DISK = N'%1'").arg(bak)},
        {"unknown database", QStringLiteral("BACKUP DATABASE [Nowhere] TO DISK = N'%1'").arg(bak)},
        {"database name leaving the folder", QStringLiteral("BACKUP DATABASE [../x] TO DISK = N'%1'").arg(bak)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(db->execute(c.sql).ok);
    }
    EXPECT_FALSE(QFile::exists(bak));

    run(backupSql(false));
    addPatients(3, 3);
    run(backupSql(true));
    // The file now holds two sets, so 7 is out of range, and set 2 is refused when set 1 has not
    // been restored just before it with NORECOVERY.
    const Case restoreCases[] = {
        {"set number beyond the file",
         QStringLiteral("RESTORE DATABASE [Clinic] FROM DISK = N'%1' WITH FILE = 7").arg(bak)},
        {"differential without its full set",
         QStringLiteral("RESTORE DATABASE [Clinic] FROM DISK = N'%1' WITH FILE = 2").arg(bak)},
    };
    for (const Case &c : restoreCases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(db->execute(c.sql).ok);
    }
    // P3 was added after the full backup, so its presence shows that neither refused restore had
    // replaced any rows.
    EXPECT_EQ(names(), (QStringList{"P1", "P2", "P3"}));
    EXPECT_EQ(headers().size(), 2);
}

TEST_F(BackupSetTest, DamagedSetIsRefusedAndTheDatabaseStays)
{
    addPatients(1, 50, 200);
    run(backupSql(false));
    addPatients(51, 52);
    // Taken while the set is whole, to learn where its data lies.
    const auto sets = headers();
    ASSERT_EQ(sets.size(), 1);
    QFile f(bak);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(sets[0].dataOffset + sets[0].dataBytes / 2);
    char byte = 0;
    f.read(&byte, 1);
    // Reading moved the position on by one byte, so it is set back to overwrite the same byte.
    f.seek(sets[0].dataOffset + sets[0].dataBytes / 2);
    // Inverting all bits guarantees a different value, whatever the byte was.
    byte = char(~byte);
    f.write(&byte, 1);
    f.close();

    const SqlResult r = db->execute(restoreFullSql());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("damaged")) << r.error.toStdString();
    // Patients 51 and 52 are not in the backup; a count of 52 means the database was left alone.
    EXPECT_EQ(names().size(), 52);
    EXPECT_FALSE(QFile::exists(home.file("Data/Clinic.db.restoring")));
}

// The checksum of sets written before the eight-chain kind: one chain over
// the data's 8-byte words.
quint64 wordChainChecksum(const QByteArray &data)
{
    quint64 h = 0xCBF29CE484222325ULL;
    // Takes whole 8-byte words only; of 20 bytes, the last 4 would not count. The constants and
    // the order of the steps must match what the reader computes for this kind of set, or the
    // rewritten sets would be refused.
    for (qsizetype i = 0; i + 8 <= data.size(); i += 8) {
        quint64 w;
        // Copying avoids reading a word from an address that may not be aligned for it.
        std::memcpy(&w, data.constData() + i, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    }
    return h;
}

TEST_F(BackupSetTest, SetsWrittenWithTheFormerChecksumStillRestoreAndTheirDamageIsFound)
{
    addPatients(1, 40, 300);
    run(backupSql(false));
    addPatients(41, 42);
    const auto sets = headers();
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].checksumKind, BackupSetHeader::Lanes);
    // The set as a file written before holds it: its mark and its checksum.
    const auto rewriteAsFormer = [&](bool damage) {
        QFile f(bak);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(sets[0].dataOffset);
        QByteArray data = f.read(sets[0].dataBytes);
        ASSERT_EQ(data.size(), sets[0].dataBytes);
        const quint64 sum = wordChainChecksum(data);
        // If both checksums were equal, the restore below would not show which of the two was
        // verified.
        ASSERT_NE(sum, sets[0].checksum);
        // The set's header is the 32 bytes before its data: the mark is at its start and the
        // checksum in its last 8 bytes. The fields between them stay as they were written.
        f.seek(sets[0].dataOffset - 32);
        f.write("HBSET1", 6);
        f.seek(sets[0].dataOffset - 8);
        f.write(reinterpret_cast<const char *>(&sum), 8);
        // The sum was computed from the whole data, so the byte changed here makes the stored
        // checksum disagree.
        if (damage) {
            data[data.size() / 2] = char(~data[data.size() / 2]);
            f.seek(sets[0].dataOffset);
            f.write(data);
        }
    };
    rewriteAsFormer(false);
    // value(0) gives a default header when the list is empty, so a failed read ends in a failed
    // check and not in an access out of range.
    ASSERT_EQ(headers().value(0).checksumKind, BackupSetHeader::Words);
    run(restoreFullSql());
    EXPECT_EQ(names().size(), 40);

    // A differential set of today's kind on top of the former full set.
    addPatients(41, 45);
    // Patients 41 to 45 were added after the restore, so they can come back only from this set,
    // while the first 40 come from the rewritten full set.
    run(backupSql(true));
    run(restoreDiffSql(2));
    EXPECT_EQ(names().size(), 45);

    // Rewrites set 1 only. The differential set behind it stays whole, and the full restore must
    // still be refused.
    rewriteAsFormer(true);
    const SqlResult r = db->execute(restoreFullSql());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("damaged")) << r.error.toStdString();
    EXPECT_EQ(names().size(), 45);
}

TEST_F(BackupSetTest, SetCutShortIsNotListedAndTheNextBackupReplacesIt)
{
    addPatients(1, 5);
    run(backupSql(false));
    // The end of the last whole set, which is where the next set has to start.
    const qint64 complete = QFileInfo(bak).size();
    {
        QFile f(bak);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // A set's mark followed by zeros, 40 bytes in all: what a backup stopped near its
        // beginning could leave.
        const char partial[40] = {'H', 'B', 'S', 'E', 'T', '1'};
        f.write(partial, sizeof partial);
    }
    EXPECT_EQ(headers().size(), 1);
    addPatients(6, 6);
    run(backupSql(true));
    const auto sets = headers();
    ASSERT_EQ(sets.size(), 2);
    // The new set's 32-byte header starts exactly at the old end. Had it been written behind the
    // 40 partial bytes, its data would start at complete + 72.
    EXPECT_EQ(sets[1].dataOffset, complete + 32);
    run(restoreDiffSql(2));
    EXPECT_EQ(names().size(), 6);
}

TEST_F(BackupSetTest, NotABackupFileIsRefused)
{
    QFile f(bak);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("some other file's text");
    f.close();
    QVector<BackupSetHeader> sets;
    const BackupOutcome o = BackupSetFile::readHeaders(bak, &sets);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.kind, BackupError::Refused);
    EXPECT_FALSE(db->execute(backupSql(true)).ok);
    // The text is 22 bytes long, so the refused backup neither added to the foreign file nor
    // emptied it.
    EXPECT_EQ(QFileInfo(bak).size(), qint64(22));
}

// Each writer transaction inserts a pair of rows whose values cancel out, so
// any consistent copy sums to zero and holds an even number of rows.
TEST_F(BackupSetTest, BackupTakenWhileAnotherConnectionWritesIsConsistent)
{
    run("Create Table [Pairs] ([Id] Integer Not Null Primary Key, [V] Integer)");
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // The writer has a connection of its own, because the test needs commits to arrive while the
    // other connection is taking its backup.
    std::thread writer([&] {
        QString error;
        auto w = SqlConnection::open(home.file("Data/Clinic.db"), &error);
        if (!w)
            return;
        for (int i = 1; !stop && i < 200000; ++i) {
            if (!w->beginTransaction())
                continue;
            // Pair i uses the ids 2i and 2i + 1: 2 and 3, then 4 and 5, so ids never repeat. The
            // values i and -i cancel out, and a copy holding half a transaction would show an odd
            // count or a sum other than zero.
            w->execute(QStringLiteral("Insert Into Pairs (Id, V) Values (?, ?)"), {2 * i, i});
            w->execute(QStringLiteral("Insert Into Pairs (Id, V) Values (?, ?)"), {2 * i + 1, -i});
            // Counts committed pairs only; the waits below depend on this number.
            if (w->commit())
                ++written;
            else
                w->rollback();
        }
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return written > 20; }, 30000));
    const SqlResult full = db->execute(backupSql(false));
    // Waits for further commits, so that the differential set has changes of its own to hold.
    ASSERT_TRUE(testsupport::waitFor([&] { return written > 60; }, 30000));
    const SqlResult diff = db->execute(backupSql(true));
    // The writer ends before the results are checked and the copies restored.
    stop = true;
    writer.join();
    ASSERT_TRUE(full.ok) << full.error.toStdString();
    ASSERT_TRUE(diff.ok) << diff.error.toStdString();

    for (int position : {1, 2}) {
        SCOPED_TRACE(position);
        // Copy1 gets the full set alone, and Copy2 the full set with NORECOVERY so that set 2 can
        // follow. New names leave the source database untouched and show that a restore can create
        // a database.
        QString sqlText = QStringLiteral("RESTORE DATABASE [Copy%1] FROM DISK = N'%2' WITH FILE = 1%3")
                              .arg(position)
                              .arg(bak, position == 2 ? QStringLiteral(", NORECOVERY") : QString());
        run(sqlText);
        if (position == 2)
            run(QStringLiteral("RESTORE DATABASE [Copy2] FROM DISK = N'%1' WITH FILE = 2").arg(bak));
        QString error;
        auto copy = SqlConnection::open(home.file(QStringLiteral("Data/Copy%1.db").arg(position)), &error);
        ASSERT_TRUE(copy) << error.toStdString();
        const SqlResult sum = copy->execute("Select Count(*), Coalesce(Sum(V), 0) From Pairs");
        ASSERT_TRUE(sum.ok) << sum.error.toStdString();
        // An empty table would also have an even count and a zero sum, so rows must be there.
        EXPECT_GT(sum.rows[0][0].toInt(), 0);
        EXPECT_EQ(sum.rows[0][0].toInt() % 2, 0);
        EXPECT_EQ(sum.rows[0][1].toLongLong(), 0);
    }
}

// A reader's open transaction keeps the log from being emptied; the backup
// then copies through the engine's online backup and still holds every commit.
TEST_F(BackupSetTest, BackupWhileAReaderHoldsAnOldSnapshotHoldsEveryCommit)
{
    addPatients(1, 3);
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open(home.file("Data/Clinic.db").toUtf8().constData(), &reader), SQLITE_OK);
    // A plain BEGIN takes no snapshot in SQLite; the first read does, hence the SELECT.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM Patients;", nullptr, nullptr, nullptr), SQLITE_OK);
    // Committed after the reader's snapshot, so these rows are what the backup could miss.
    addPatients(4, 6);
    run(backupSql(false));
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    // With the table empty, the six rows found later can come only from the backup.
    run("Delete From Patients");
    run(restoreFullSql());
    EXPECT_EQ(names().size(), 6);
    // The copy made for the backup must not stay behind in the backup folder.
    EXPECT_TRUE(QDir(home.file("BackUp")).entryList({"snapshot-*"}).isEmpty());
}

TEST_F(BackupSetTest, CommandsAreRefusedUnlessSwitchedOn)
{
    disableBackupCommands(*db);
    EXPECT_FALSE(db->execute(backupSql(false)).ok);
    // The file question counts among the switched commands too.
    EXPECT_FALSE(db->execute(QStringLiteral("Exec master.dbo.xp_fileexist '%1'").arg(bak)).ok);
    EXPECT_FALSE(QFile::exists(bak));
    {
        // Switches the commands on for this connection until the end of the block. The backup
        // after it is refused although its full set now exists, so the refusal comes from the
        // switch alone.
        BackupCommandScope scope(*db);
        EXPECT_TRUE(db->execute(backupSql(false)).ok);
    }
    EXPECT_FALSE(db->execute(backupSql(true)).ok);
}

TEST_F(BackupSetTest, FileExistAnswersForFilesFoldersAndMissingPaths)
{
    // The temporary object closes the file at the end of the statement, which leaves an empty file
    // behind.
    QFile(home.file("BackUp/x.bak")).open(QIODevice::WriteOnly);
    struct Case
    {
        QString path;
        // Expected values in the order of the result's columns: a file exists there, the path is a
        // folder, its parent folder exists. A folder is not a file, so BackUp gives 0, 1, 1.
        int exists, isDir, parent;
    };
    const Case cases[] = {
        {home.file("BackUp/x.bak"), 1, 0, 1},
        {home.file("BackUp"), 0, 1, 1},
        {home.file("BackUp/none.bak"), 0, 0, 1},
        {home.file("Nowhere/none.bak"), 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const SqlResult r = run(QStringLiteral("Exec master.dbo.xp_fileexist '%1'").arg(c.path));
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.columns[0].name, "File Exists");
        EXPECT_EQ(r.rows[0][0].toInt(), c.exists);
        EXPECT_EQ(r.rows[0][1].toInt(), c.isDir);
        EXPECT_EQ(r.rows[0][2].toInt(), c.parent);
    }
}

TEST_F(BackupSetTest, AdvancedOptionNeedsShowAdvancedOptionsFirst)
{
    // The options are reached without a connection and so are not tied to this test's database;
    // they are reset at both ends to keep tests independent of each other.
    resetServerOptions();
    EXPECT_FALSE(db->execute("EXECUTE sp_configure 'Ole Automation Procedures' ").ok);
    run("EXECUTE sp_configure 'show advanced options', '1' ;");
    run("RECONFIGURE WITH OVERRIDE;");
    const SqlResult r = run("EXECUTE sp_configure 'Ole Automation Procedures' ");
    ASSERT_EQ(r.rows.size(), 1);
    // Column 3 of the sp_configure result is the configured value, still 0 here. Asking without a
    // new value only shows the option.
    EXPECT_EQ(r.rows[0][3].toInt(), 0);
    run("EXECUTE sp_configure 'Ole Automation Procedures', '1' ; RECONFIGURE WITH OVERRIDE");
    EXPECT_EQ(serverOption("Ole Automation Procedures"), 1);
    EXPECT_FALSE(db->execute("EXECUTE sp_configure 'No such option'").ok);
    resetServerOptions();
}

} // namespace
