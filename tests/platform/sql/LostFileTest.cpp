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
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>
#include <memory>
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

    qlonglong count(SqlConnection &db)
    {
        const sql::SqlResult r = db.executeNative("Select Count(*) From T");
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.ok ? r.rows.first().value(0).toLongLong() : -1;
    }

    testsupport::TempHome home;
    QString file;
    std::unique_ptr<SqlConnection> first, second;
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
        // A connection opened after the loss (on whatever is at the path) is refused too.
        if (replace) {
            QString error;
            auto late = SqlConnection::open(file, &error);
            ASSERT_TRUE(late) << error.toStdString();
            EXPECT_EQ(late->executeNative("Insert Into T Values (54)").error, LostText);
        }
        gate->onLost(nullptr);
    }
}

// The keeper notices without a write, and the held file then holds every
// write answered before, the log's included: a copy of it has them all.
TEST_F(LostFile, TheLogsKeeperNoticesWithoutAWriteAndMakesTheHeldFileWhole)
{
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "removed");
        ASSERT_NO_FATAL_FAILURE(make(replace ? QStringLiteral("Replaced.db") : QStringLiteral("Removed.db")));
        const std::shared_ptr<WriteGate> gate = WriteGate::forFile(file);
        sql::WalKeeper::Limits limits;
        limits.intervalMs = 0;
        int kept = 0;
        sql::WalKeeper keeper(file, limits, {}, [&kept] { ++kept; });
        // The rows are in the log, not yet in the database.
        ASSERT_GT(sql::WalKeeper::logBytes(file), 0);
        EXPECT_FALSE(keeper.look().lost);
        ASSERT_NO_FATAL_FAILURE(lose(replace));
        EXPECT_TRUE(keeper.look().lost);
        EXPECT_TRUE(gate->lost());
        EXPECT_EQ(kept, 1);
        EXPECT_TRUE(keeper.look().lost);
        EXPECT_EQ(kept, 1) << "told once";
        EXPECT_EQ(second->executeNative("Insert Into T Values (51)").error, LostText);

        const QString held = heldOpenAs(file);
        ASSERT_FALSE(held.isEmpty()) << file.toStdString();
        const QString copy = home.file(QStringLiteral("Copy.db"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(held, copy));
        QString error;
        auto copied = SqlConnection::open(copy, &error);
        ASSERT_TRUE(copied) << error.toStdString();
        EXPECT_EQ(count(*copied), 50);
    }
}
