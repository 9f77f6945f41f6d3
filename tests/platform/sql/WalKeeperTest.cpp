// The keeper of a database's write-ahead log, with small limits: under
// readers that never stop coming the log stays small and ends below the
// truncation size; a reader holding an older snapshot is asked to let go once
// the log passes its limit, and the log is truncated once it has.
#include "platform/sql/WalKeeper.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>
#include <vector>

using sql::WalKeeper;

namespace {

constexpr qint64 KiB = 1024;

// A connection of the test's own, waiting as the server's do.
sqlite3 *connect(const QString &file)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    return db;
}

bool run(sqlite3 *db, const char *sqlText)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sqlText, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << sqlText << ": " << (message ? message : "");
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// Writes `rows` rows of 4 KiB, one transaction each.
void write(sqlite3 *db, int rows)
{
    for (int i = 0; i < rows; ++i)
        run(db, "INSERT INTO Pages (Body) VALUES (randomblob(4096))");
}

class WalKeeperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = home.file(QStringLiteral("Clinic.db"));
        writer = connect(file);
        run(writer, "PRAGMA journal_mode=WAL; CREATE TABLE Pages (ID INTEGER PRIMARY KEY, Body BLOB)");
    }
    void TearDown() override { sqlite3_close_v2(writer); }

    qint64 log() const { return WalKeeper::logBytes(file); }

    testsupport::TempHome home;
    QString file;
    sqlite3 *writer = nullptr;
};

} // namespace

TEST_F(WalKeeperTest, UnderReadersThatNeverStopTheLogStaysSmallAndEndsBelowTheTruncationSize)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 6; ++r) {
        readers.emplace_back([&] {
            sqlite3 *db = connect(file);
            while (!stop.load())
                run(db, "SELECT count(*), sum(length(Body)) FROM (SELECT Body FROM Pages ORDER BY ID DESC LIMIT 20)");
            sqlite3_close_v2(db);
        });
    }
    WalKeeper::Limits limits;
    limits.truncateBytes = 256 * KiB;
    limits.limitBytes = 1024 * KiB;
    limits.intervalMs = 20;
    qint64 largest = 0;
    {
        WalKeeper keeper(file, limits, nullptr);
        for (int round = 0; round < 40; ++round) {
            write(writer, 25);
            largest = qMax(largest, log());
            // Saves come a few at a time: the keeper gets its turns between them.
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * limits.intervalMs));
        }
        stop = true;
        for (std::thread &t : readers)
            t.join();
        EXPECT_TRUE(testsupport::waitFor([&] { return log() <= limits.truncateBytes; }, 5000))
            << log() << " bytes left in the log";
    }
    // 1,000 pages of 4 KiB went through it; the engine's own checkpoint
    // alone would leave at least its 1,000 pages (4 MiB) in the file.
    EXPECT_LT(largest, 3 * 1024 * KiB);
    sqlite3_stmt *count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(writer, "SELECT count(*) FROM Pages", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 1000);
    sqlite3_finalize(count);
}

TEST_F(WalKeeperTest, AReaderHoldingAnOldSnapshotIsAskedToLetGoPastTheLimit)
{
    write(writer, 10);
    sqlite3 *holder = connect(file);
    run(holder, "BEGIN; SELECT count(*) FROM Pages;"); // a snapshot kept open, as rows left for a later part
    WalKeeper::Limits limits;
    limits.truncateBytes = 64 * KiB;
    limits.limitBytes = 1024 * KiB;
    limits.intervalMs = 0; // looks only when the test asks
    std::vector<qint64> asked;
    WalKeeper keeper(file, limits, [&](qint64 bytes) { asked.push_back(bytes); });

    // A row of 4 KiB takes two pages and a page of the table: about 12 KiB
    // of log a row.
    write(writer, 20); // past the truncation size, within the limit
    WalKeeper::Look look = keeper.look();
    EXPECT_FALSE(look.copied);
    EXPECT_FALSE(look.truncated);
    EXPECT_FALSE(look.heldBack);
    EXPECT_TRUE(asked.empty());
    write(writer, 20);
    look = keeper.look(); // it waits for nobody now
    EXPECT_FALSE(look.truncated);
    EXPECT_FALSE(look.heldBack);

    write(writer, 200);
    look = keeper.look();
    EXPECT_TRUE(look.heldBack);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_GT(asked[0], limits.limitBytes);
    EXPECT_EQ(asked[0], look.logBytes);

    run(holder, "COMMIT");
    look = keeper.look();
    EXPECT_TRUE(look.copied);
    EXPECT_TRUE(look.truncated);
    EXPECT_EQ(log(), 0);
    EXPECT_EQ(asked.size(), 1u);
    sqlite3_close_v2(holder);

    // Below the truncation size nothing is done.
    write(writer, 5);
    look = keeper.look();
    EXPECT_GT(look.logBytes, 0);
    EXPECT_FALSE(look.truncated);
    EXPECT_EQ(log(), look.logBytes);
}

TEST_F(WalKeeperTest, AReaderKeepingALargeLogFileFromItsTruncationIsAskedToLetGo)
{
    // A log file left large by earlier writes, copied whole; the log then
    // started over inside it, and a reader keeps a snapshot on it.
    write(writer, 200);
    run(writer, "PRAGMA wal_checkpoint(PASSIVE)");
    write(writer, 1);
    sqlite3 *holder = connect(file);
    run(holder, "BEGIN; SELECT count(*) FROM Pages;");
    WalKeeper::Limits limits;
    limits.truncateBytes = 64 * KiB;
    limits.limitBytes = 1024 * KiB;
    limits.intervalMs = 0;
    limits.readersWaitMs = 20;
    std::vector<qint64> asked;
    WalKeeper keeper(file, limits, [&](qint64 bytes) { asked.push_back(bytes); });
    ASSERT_GT(log(), limits.limitBytes);

    WalKeeper::Look look = keeper.look();
    EXPECT_TRUE(look.copied) << "every frame of the new log is in the database";
    EXPECT_FALSE(look.truncated);
    EXPECT_FALSE(look.heldBack);
    look = keeper.look(); // the same reader is still on it
    EXPECT_FALSE(look.truncated);
    EXPECT_TRUE(look.heldBack);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_GT(asked[0], limits.limitBytes);

    run(holder, "COMMIT");
    sqlite3_close_v2(holder);
    bool truncated = false;
    for (int i = 0; i < 3 && !truncated; ++i)
        truncated = keeper.look().truncated;
    EXPECT_TRUE(truncated);
    EXPECT_EQ(log(), 0);
    EXPECT_EQ(asked.size(), 1u);
}
