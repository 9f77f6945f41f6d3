// A database file removed, renamed or replaced while connections hold it
// open: the first commit after it is refused with the file's loss (and not
// kept in the file the connection holds), every write after it too, on every
// connection of the file; the log's keeper notices it without a write and
// copies the whole log into the file still held open, so that a copy of that
// file holds every write answered before.
#include "platform/sql/SqlConnection.h"
#include "platform/sql/WalKeeper.h"
#include "platform/sql/WriteGate.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include <sqlite3.h>

using sql::SqlConnection;
using sql::WriteGate;

namespace {

const QString LostText = QStringLiteral("The database file was removed or replaced: nothing more can be kept");

// What the link `path` names, as the system says it (a file gone from its
// folder ends in " (deleted)").
QString linkTarget(const QString &path)
{
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}

// The descriptor of this process whose file was `path` and is gone from it.
QString heldOpenAs(const QString &path)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (linkTarget(fds.filePath(fd)) == path + QStringLiteral(" (deleted)"))
            return fds.filePath(fd);
    return {};
}

class LostFile : public ::testing::Test
{
protected:
    // A database of 50 rows, in its log, open on two connections.
    void make(const QString &name)
    {
        first.reset();
        second.reset();
        told.clear();
        file = home.file(name);
        QString error;
        first = SqlConnection::open(file, &error, true);
        ASSERT_TRUE(first) << error.toStdString();
        ASSERT_TRUE(first->executeNative("Create Table T (a Integer Primary Key)").ok);
        for (int i = 1; i <= 50; ++i)
            ASSERT_TRUE(first->executeNative("Insert Into T Values (?)", {i}).ok);
        second = SqlConnection::open(file, &error);
        ASSERT_TRUE(second) << error.toStdString();
    }

    // Removes the file, or puts another database in its place.
    void lose(bool replace)
    {
        if (!replace) {
            ASSERT_TRUE(QFile::remove(file));
            return;
        }
        const QString other = home.file(QStringLiteral("Other.db"));
        {
            QString error;
            auto db = SqlConnection::open(other, &error, true);
            ASSERT_TRUE(db) << error.toStdString();
            ASSERT_TRUE(db->executeNative("Create Table T (a Integer Primary Key)").ok);
        }
        ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
    }

    // The log's keeper of `file`, looking only when asked (look()); what it
    // tells of a lost file goes to `told`.
    std::unique_ptr<sql::WalKeeper> keeper()
    {
        sql::WalKeeper::Limits limits;
        limits.intervalMs = 0;
        return std::make_unique<sql::WalKeeper>(file, limits, sql::WalKeeper::HeldBack{},
                                                [this](const sql::WalKeeper::Kept &what) { told.push_back(what); });
    }

    qlonglong count(SqlConnection &db)
    {
        const sql::SqlResult r = db.executeNative("Select Count(*) From T");
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.ok ? r.rows.first().value(0).toLongLong() : -1;
    }

    // The rows of T in a copy of `source` made now, as a start after the
    // process died finds it (no log beside it).
    qlonglong countInCopy(const QString &source, const QString &name)
    {
        const QString copy = home.file(name);
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(source, copy));
        QString error;
        const std::unique_ptr<SqlConnection> db = SqlConnection::open(copy, &error);
        EXPECT_TRUE(db) << error.toStdString();
        return db ? count(*db) : -1;
    }

    testsupport::TempHome home;
    QString file;
    std::unique_ptr<SqlConnection> first, second;
    std::vector<sql::WalKeeper::Kept> told;
};

} // namespace

// Without a gate (a tool's connection) SQLite's own look at the path tells.
TEST_F(LostFile, WithoutAGateTheConnectionRefusesItsNextCommitAndEveryWriteAfter)
{
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "removed");
        ASSERT_NO_FATAL_FAILURE(make(replace ? QStringLiteral("Replaced.db") : QStringLiteral("Removed.db")));
        ASSERT_NO_FATAL_FAILURE(lose(replace));
        const sql::SqlResult write = first->executeNative("Insert Into T Values (51)");
        EXPECT_FALSE(write.ok);
        EXPECT_EQ(write.error, LostText);
        EXPECT_EQ(write.errorCode, SQLITE_READONLY_DBMOVED);
        // The refused commit was rolled back: the held file does not keep it.
        EXPECT_EQ(count(*first), 50);
        EXPECT_FALSE(first->beginTransaction());
        EXPECT_EQ(first->lastError(), LostText);
        EXPECT_FALSE(first->executeNative("Insert Into T Values (52)").ok);
    }
}

// With the file's gate every connection of it refuses, after the first noticed it.
TEST_F(LostFile, WithTheGateTheFirstCommitAfterTheLossLosesItForEveryConnectionAndTellsOnce)
{
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "removed");
        ASSERT_NO_FATAL_FAILURE(make(replace ? QStringLiteral("Replaced.db") : QStringLiteral("Removed.db")));
        const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
        int told = 0;
        gate->onLost([&told] { ++told; });
        ASSERT_TRUE(second->executeNative("Insert Into T Values (51)").ok);
        ASSERT_NO_FATAL_FAILURE(lose(replace));
        {
            sql::SqlTransaction t(*first);
            ASSERT_TRUE(t.ok());
            ASSERT_TRUE(first->executeNative("Insert Into T Values (52)").ok);
            QString error;
            EXPECT_FALSE(t.commit(&error));
            EXPECT_EQ(error, LostText);
        }
        EXPECT_TRUE(gate->lost());
        EXPECT_EQ(told, 1);
        EXPECT_EQ(count(*first), 51);
        const sql::SqlResult other = second->executeNative("Insert Into T Values (53)");
        EXPECT_FALSE(other.ok);
        EXPECT_EQ(other.error, LostText);
        EXPECT_EQ(told, 1);
        // No connection is opened after the loss (on whatever is at the path).
        QString error;
        EXPECT_FALSE(SqlConnection::open(file, &error, true));
        EXPECT_TRUE(error.contains(LostText)) << error.toStdString();
        gate->onLost(nullptr);
    }
}

// The other faults of the files a save rests on: the log removed or replaced
// (its connections would go on writing into a log nobody reads again), the
// database file cut short in place (what was cut is gone, and later commits
// would be copied into a damaged file). Each stops every write of every
// connection with its own text, the commit that noticed it included.
TEST_F(LostFile, TheLogRemovedOrReplacedOrTheFileCutShortStopsEveryWriteWithItsText)
{
    using Fault = WriteGate::Fault;
    const struct
    {
        const char *name;
        Fault fault;
        QString text;
    } cases[] = {
        {"log removed", Fault::LogGone, "The database's log file was removed or replaced: nothing more can be kept"},
        {"log replaced", Fault::LogGone, "The database's log file was removed or replaced: nothing more can be kept"},
        {"file cut short", Fault::DatabaseCut,
         "The database file was cut short (part of it removed or replaced): nothing more can be kept"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(make(QString::fromLatin1(c.name).replace(' ', '-') + QStringLiteral(".db")));
        // Some of the rows in the file itself, the rest in the log.
        first->checkpointLog();
        ASSERT_TRUE(first->executeNative("Insert Into T Values (51)").ok);
        const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
        ASSERT_EQ(gate->check(), Fault::None);
        const QByteArray path = QFile::encodeName(file);
        if (c.fault == Fault::DatabaseCut) {
            ASSERT_GT(QFileInfo(file).size(), 0);
            ASSERT_EQ(::truncate(path.constData(), 0), 0);
        } else if (QByteArray(c.name).contains("removed")) {
            ASSERT_TRUE(QFile::remove(file + QStringLiteral("-wal")));
        } else {
            QFile other(home.file(QStringLiteral("other-wal")));
            ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("not this file's log") > 0);
            other.close();
            ASSERT_EQ(std::rename(QFile::encodeName(other.fileName()).constData(), (path + "-wal").constData()), 0);
        }
        const sql::SqlResult write = second->executeNative("Insert Into T Values (52)");
        EXPECT_FALSE(write.ok);
        EXPECT_EQ(write.error, c.text);
        EXPECT_EQ(gate->fault(), c.fault);
        EXPECT_EQ(gate->lostWhy(), c.text);
        EXPECT_EQ(first->executeNative("Insert Into T Values (53)").error, c.text);
        EXPECT_FALSE(first->beginTransaction());
        EXPECT_EQ(first->lastError(), c.text);
        first.reset();
        second.reset();
    }
}

// A client's statement on a file cut short reads the schema the log still
// holds in part (its first page) and the rest as nothing: it is told the
// cut, not that its table is none of the database's.
TEST_F(LostFile, AClientsStatementOnACutFileIsToldTheCut)
{
    ASSERT_NO_FATAL_FAILURE(make(QStringLiteral("ClientCut.db")));
    // A schema of many pages, in the file; its first page again in the log.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(first
                        ->executeNative(QStringLiteral("Create Table Table_with_a_long_name_%1 (a Integer Primary "
                                                       "Key, b Text, c Text, d Text)")
                                            .arg(i))
                        .ok);
    first->checkpointLog();
    ASSERT_TRUE(first->executeNative("Create Table Last (a)").ok);
    const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
    QString error;
    const std::unique_ptr<SqlConnection> client = SqlConnection::open(file, &error);
    ASSERT_TRUE(client) << error.toStdString();
    client->setStatementSource(std::make_shared<sql::StatementSource>());
    ASSERT_TRUE(client->runsClientStatement());
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 0), 0);
    const sql::SqlResult write = client->execute(QStringLiteral("Insert Into T (a) Values (60)"));
    EXPECT_FALSE(write.ok);
    EXPECT_EQ(write.error, WriteGate::faultText(WriteGate::Fault::DatabaseCut)) << write.error.toStdString();
}

// The database file grows while the engine writes it and never gives pages
// back: its size going down is what a cut looks like; a restore that writes
// it anew in place says so first (see BackupSetTest); a file that only grew
// is no fault.
TEST_F(LostFile, OnlyAFileShorterThanItWasEverSeenIsCutShort)
{
    ASSERT_NO_FATAL_FAILURE(make(QStringLiteral("Grows.db")));
    const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
    for (int i = 51; i <= 2000; ++i)
        ASSERT_TRUE(first->executeNative("Insert Into T Values (?)", {i}).ok);
    first->checkpointLog();
    const qint64 grown = QFileInfo(file).size();
    EXPECT_EQ(gate->check(), WriteGate::Fault::None);
    // One page less than the file was seen with.
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), grown - 4096), 0);
    EXPECT_EQ(gate->check(), WriteGate::Fault::DatabaseCut);
    EXPECT_FALSE(gate->lost()) << "a look alone loses nothing";
    EXPECT_TRUE(gate->lostNow());
    EXPECT_EQ(gate->fault(), WriteGate::Fault::DatabaseCut);
}

// The file grows while connections on many threads look at it: a look that
// began before another saw the file grown is no cut.
TEST_F(LostFile, AFileGrowingWhileManyLookIsNeverTakenForCut)
{
    ASSERT_NO_FATAL_FAILURE(make(QStringLiteral("Growing.db")));
    const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
    std::atomic<bool> done = false;
    std::atomic<int> cuts = 0, looks = 0;
    std::vector<std::thread> lookers;
    for (int t = 0; t < 6; ++t)
        lookers.emplace_back([&] {
            while (!done) {
                cuts += gate->check() == WriteGate::Fault::DatabaseCut ? 1 : 0;
                ++looks;
            }
        });
    QFile grows(file);
    ASSERT_TRUE(grows.open(QIODevice::Append));
    const QByteArray page(4096, '\0');
    // Each page added once the lookers looked as often: looks and growth
    // interleave however loaded the machine.
    for (int i = 0; i < 3000; ++i) {
        while (looks.load() < i)
            std::this_thread::yield();
        ASSERT_EQ(grows.write(page), page.size());
        ASSERT_TRUE(grows.flush());
    }
    done = true;
    for (auto &t : lookers)
        t.join();
    EXPECT_EQ(cuts.load(), 0);
    EXPECT_FALSE(gate->lost());
}

// The keeper notices without a write, and the held file then holds every
// write answered before, the log's included: a copy of it has them all.
TEST_F(LostFile, TheLogsKeeperNoticesWithoutAWriteAndMakesTheHeldFileWhole)
{
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "removed");
        ASSERT_NO_FATAL_FAILURE(make(replace ? QStringLiteral("Replaced.db") : QStringLiteral("Removed.db")));
        const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
        const std::unique_ptr<sql::WalKeeper> keeper = this->keeper();
        // The rows are in the log, not yet in the database.
        ASSERT_GT(sql::WalKeeper::logBytes(file), 0);
        EXPECT_FALSE(keeper->look().lost);
        ASSERT_NO_FATAL_FAILURE(lose(replace));
        EXPECT_TRUE(keeper->look().lost);
        EXPECT_TRUE(gate->lost());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told.front().heldWhole);
        EXPECT_TRUE(keeper->look().lost);
        EXPECT_EQ(told.size(), 1u) << "told once";
        EXPECT_EQ(second->executeNative("Insert Into T Values (51)").error, LostText);

        const QString held = heldOpenAs(file);
        ASSERT_FALSE(held.isEmpty()) << file.toStdString();
        EXPECT_EQ(countInCopy(held, QStringLiteral("Copy.db")), 50);
    }
}

// The keeper writes the database it still reads back: to the file's own
// path when it is free (a stop and a start then serve it, nobody copying
// anything), beside it under a name that says so when another file took the
// path (which it leaves as it is). The lost file's log and shared-memory
// files at the path go, so that nothing reads them with the copy; each
// copy has every write answered before.
TEST_F(LostFile, TheKeeperWritesTheHeldDatabaseBackToItsPathOrBesideTheFileThatTookIt)
{
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "removed");
        ASSERT_NO_FATAL_FAILURE(make(replace ? QStringLiteral("Replaced.db") : QStringLiteral("Removed.db")));
        const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
        const std::unique_ptr<sql::WalKeeper> keeper = this->keeper();
        ASSERT_TRUE(second->executeNative("Insert Into T Values (51)").ok);
        ASSERT_NO_FATAL_FAILURE(lose(replace));
        EXPECT_TRUE(keeper->look().lost);
        EXPECT_TRUE(keeper->look().lost);
        ASSERT_EQ(told.size(), 1u) << "told once";
        const sql::WalKeeper::Kept &kept = told.front();
        EXPECT_EQ(kept.fault, WriteGate::Fault::DatabaseGone);
        EXPECT_TRUE(kept.heldWhole);
        EXPECT_TRUE(kept.copy.error.isEmpty()) << kept.copy.error.toStdString();
        EXPECT_EQ(kept.copy.inPlace, !replace);
        if (replace) {
            EXPECT_TRUE(kept.copy.path.startsWith(file + QStringLiteral(".kept-"))) << kept.copy.path.toStdString();
        } else {
            EXPECT_EQ(kept.copy.path, file);
        }
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-shm")));
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".keeping")));
        EXPECT_EQ(QFile::permissions(kept.copy.path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  QFileDevice::Permissions());
        // Still no write of any connection of the process.
        EXPECT_EQ(second->executeNative("Insert Into T Values (52)").error, LostText);
        // Read in a copy: no connection of the process opens the path while
        // its gate is lost.
        const QString copied = home.file(QStringLiteral("KeptCopy.db"));
        QFile::remove(copied);
        ASSERT_TRUE(QFile::copy(kept.copy.path, copied));
        QString error;
        auto copy = SqlConnection::open(copied, &error);
        ASSERT_TRUE(copy) << error.toStdString();
        EXPECT_EQ(count(*copy), 51);
        EXPECT_EQ(copy->executeNative("PRAGMA quick_check").rows.value(0).value(0).toString(), "ok");
        if (replace) {
            EXPECT_EQ(countInCopy(file, QStringLiteral("Replacement.db")), 0)
                << "the file that took the path is left as it is";
        }
    }
}

// The database's folder renamed: there is no folder to write a copy in, so
// none is made and the keeper says why; the held file, whole, is there under
// the folder's new name (renaming the folder back undoes it).
TEST_F(LostFile, TheFoldersRenameLeavesNoCopyAndTheHeldFileWholeUnderItsNewName)
{
    ASSERT_NO_FATAL_FAILURE(make(QStringLiteral("Folder/Moved.db")));
    const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
    const std::unique_ptr<sql::WalKeeper> keeper = this->keeper();
    ASSERT_TRUE(second->executeNative("Insert Into T Values (51)").ok);
    ASSERT_TRUE(QDir(home.path()).rename(QStringLiteral("Folder"), QStringLiteral("Renamed")));
    EXPECT_TRUE(keeper->look().lost);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().fault, WriteGate::Fault::DatabaseGone);
    EXPECT_TRUE(told.front().heldWhole);
    EXPECT_TRUE(told.front().copy.path.isEmpty());
    EXPECT_TRUE(told.front().copy.error.contains(QStringLiteral("is gone: removed or renamed")))
        << told.front().copy.error.toStdString();
    EXPECT_FALSE(QDir(home.file(QStringLiteral("Folder"))).exists()) << "no folder is made for a copy";
    QString error;
    auto moved = SqlConnection::open(home.file(QStringLiteral("Renamed/Moved.db")), &error);
    ASSERT_TRUE(moved) << error.toStdString();
    EXPECT_EQ(count(*moved), 51);
}

// The log removed: the connections still hold it open, so the keeper copies
// it whole into the database file, which then holds every write answered
// before on its own (the process may die now: nothing is in a log any more).
TEST_F(LostFile, TheLogRemovedIsCopiedWholeIntoTheDatabaseFile)
{
    ASSERT_NO_FATAL_FAILURE(make(QStringLiteral("LogRemoved.db")));
    const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
    const std::unique_ptr<sql::WalKeeper> keeper = this->keeper();
    ASSERT_TRUE(second->executeNative("Insert Into T Values (51)").ok);
    ASSERT_TRUE(QFile::remove(file + QStringLiteral("-wal")));
    EXPECT_TRUE(keeper->look().lost);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().fault, WriteGate::Fault::LogGone);
    EXPECT_TRUE(told.front().heldWhole);
    EXPECT_TRUE(told.front().copy.path.isEmpty());
    EXPECT_EQ(countInCopy(file, QStringLiteral("Alone.db")), 51);
}

// The file cut short: the pages cut off are gone, so the keeper copies
// nothing into it (a copy would fill it with a mix of pages); the log, which
// holds the latest writes, is renamed beside, so that no start applies it to
// a file put in the cut one's place.
TEST_F(LostFile, ACutFileGetsNothingCopiedIntoItAndItsLogIsRenamedBeside)
{
    ASSERT_NO_FATAL_FAILURE(make(QStringLiteral("Cut.db")));
    first->checkpointLog();
    ASSERT_TRUE(first->executeNative("Insert Into T Values (51)").ok);
    const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
    const std::unique_ptr<sql::WalKeeper> keeper = this->keeper();
    const qint64 logBytes = sql::WalKeeper::logBytes(file);
    ASSERT_GT(logBytes, 0);
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 0), 0);
    EXPECT_TRUE(keeper->look().lost);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().fault, WriteGate::Fault::DatabaseCut);
    EXPECT_FALSE(told.front().heldWhole);
    EXPECT_TRUE(told.front().copy.path.isEmpty());
    const QString logKept = told.front().logKept;
    EXPECT_TRUE(logKept.startsWith(file + QStringLiteral("-wal.kept-"))) << logKept.toStdString();
    EXPECT_EQ(QFileInfo(logKept).size(), logBytes);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    EXPECT_EQ(QFileInfo(file).size(), 0) << "nothing was copied into the cut file";
    // Neither does a write's own checkpoint copy anything into it.
    EXPECT_FALSE(second->executeNative("Insert Into T Values (52)").ok);
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

// A copy made due by a commit before the cut and started after it (the
// shared writer's copier runs beside the next transaction) copies nothing.
TEST_F(LostFile, ACopyDueBeforeTheCutCopiesNothingAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(make(QStringLiteral("CopyAfterCut.db")));
    const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
    ASSERT_GT(sql::WalKeeper::logBytes(file), 0);
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 0), 0);
    first->checkpointLog();
    EXPECT_EQ(QFileInfo(file).size(), 0) << "nothing was copied into the cut file";
    EXPECT_EQ(gate->fault(), WriteGate::Fault::DatabaseCut);
}

// SQLite deletes the log of a file of no pages at a connection's first read:
// no new connection reads a file cut short, and its log stays for the keeper.
TEST_F(LostFile, NoNewConnectionReadsACutFileAndItsLogStays)
{
    ASSERT_NO_FATAL_FAILURE(make(QStringLiteral("OpenAfterCut.db")));
    const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
    const qint64 logBytes = sql::WalKeeper::logBytes(file);
    ASSERT_GT(logBytes, 0);
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 0), 0);
    QString error;
    EXPECT_FALSE(SqlConnection::open(file, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("was cut short"))) << error.toStdString();
    EXPECT_EQ(sql::WalKeeper::logBytes(file), logBytes);
    EXPECT_TRUE(gate->isOwnLog(gate->logFile()));
}

// A new connection at the path of a file replaced, or of a file whose log was
// removed, would take the log and shared-memory files there for its own (the
// replacement's connection copies the lost file's latest writes into the
// replacement when it closes and removes the log): none is opened, and the
// keeper then keeps every write of the lost file.
TEST_F(LostFile, NoNewConnectionOpensAtTheLostFilesPathAndTheKeeperKeepsEveryWrite)
{
    for (const WriteGate::Fault fault : {WriteGate::Fault::DatabaseGone, WriteGate::Fault::LogGone}) {
        const bool replace = fault == WriteGate::Fault::DatabaseGone;
        SCOPED_TRACE(replace ? "replaced" : "log removed");
        ASSERT_NO_FATAL_FAILURE(make(replace ? QStringLiteral("OpenReplaced.db") : QStringLiteral("OpenNoLog.db")));
        const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
        const std::unique_ptr<sql::WalKeeper> keeper = this->keeper();
        ASSERT_TRUE(second->executeNative("Insert Into T Values (51)").ok);
        if (replace)
            ASSERT_NO_FATAL_FAILURE(lose(true));
        else
            ASSERT_TRUE(QFile::remove(file + QStringLiteral("-wal")));
        QString error;
        EXPECT_FALSE(SqlConnection::open(file, &error));
        EXPECT_TRUE(error.contains(WriteGate::faultText(fault))) << error.toStdString();
        EXPECT_TRUE(keeper->look().lost);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told.front().heldWhole);
        if (replace) {
            EXPECT_EQ(countInCopy(told.front().copy.path, QStringLiteral("Kept.db")), 51);
            EXPECT_EQ(countInCopy(file, QStringLiteral("Replacement.db")), 0);
        } else {
            EXPECT_EQ(countInCopy(file, QStringLiteral("Alone.db")), 51);
        }
    }
}
