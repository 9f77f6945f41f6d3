// The writers' queue of a database file: turns in the order the writers came,
// handed on at once; waits that time out, are cancelled or are refused by a
// holder's note leave the queue; every connection's transaction and every
// write outside one take a turn.
#include "platform/sql/SqlConnection.h"
#include "platform/sql/WriteQueue.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace sql;

namespace {

// Waits until `queue` has `n` writers waiting (bounded: a test never hangs).
bool waitForWaiters(const WriteQueue &queue, int n)
{
    QElapsedTimer t;
    t.start();
    while (queue.waiting() < n) {
        if (t.elapsed() > 10000)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Holds the queue's turn, lines up a writer of each rank behind it (each one
// waiting before the next comes), lets the turn go and answers the order in
// which the writers then had theirs.
std::vector<int> OrderOfTurns(WriteQueue &queue, const std::vector<WriteQueue::Rank> &ranks)
{
    std::vector<int> order;
    if (queue.acquire(1000, {}, nullptr) != WriteQueue::Turn::Granted) {
        ADD_FAILURE() << "the first turn was not granted";
        return order;
    }
    std::mutex orderMutex;
    std::vector<std::thread> threads;
    for (int i = 0; i < int(ranks.size()); ++i) {
        threads.emplace_back([&, i] {
            if (queue.acquire(20000, {}, nullptr, ranks[i]) != WriteQueue::Turn::Granted)
                return;
            {
                std::lock_guard lock(orderMutex);
                order.push_back(i);
            }
            queue.release();
        });
        if (!waitForWaiters(queue, i + 1)) {
            ADD_FAILURE() << "writer " << i << " never waited";
            break;
        }
    }
    queue.release();
    for (std::thread &t : threads)
        t.join();
    return order;
}

TEST(WriteQueueTest, WritersTakeTheirTurnsInTheOrderTheyCame)
{
    WriteQueue queue;
    const std::vector<WriteQueue::Rank> ranks(6, WriteQueue::Rank::Own);
    EXPECT_EQ(OrderOfTurns(queue, ranks), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Free again: the next writer needs no wait.
    EXPECT_EQ(queue.acquire(0, {}, nullptr), WriteQueue::Turn::Granted);
}

// The server's own writers go before clients' statements waiting, in the
// order they came; the clients' statements then follow in theirs.
TEST(WriteQueueTest, TheServersOwnWritersGoBeforeClientsStatements)
{
    WriteQueue queue;
    using Rank = WriteQueue::Rank;
    EXPECT_EQ(OrderOfTurns(queue, {Rank::Client, Rank::Own, Rank::Client, Rank::Own, Rank::Client}),
              (std::vector<int>{1, 3, 0, 2, 4}));
}

TEST(WriteQueueTest, AWaitThatEndsWithoutItsTurnLeavesTheQueue)
{
    struct Case
    {
        const char *name;
        int timeoutMs;
        bool cancel;
        const char *note;
        WriteQueue::Turn expected;
    };
    const Case cases[] = {
        {"time-out", 50, false, nullptr, WriteQueue::Turn::TimedOut},
        {"cancelled", 20000, true, nullptr, WriteQueue::Turn::Cancelled},
        {"holder's note", 20000, false, "The ledgers are being rebuilt", WriteQueue::Turn::Noted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteQueue queue;
        ASSERT_EQ(queue.acquire(0, {}, nullptr), WriteQueue::Turn::Granted);
        std::atomic<bool> cancelled = false;
        QString why;
        QElapsedTimer waited;
        waited.start();
        auto waiter = std::async(std::launch::async, [&] {
            return queue.acquire(
                c.timeoutMs, [&] { return cancelled.load(); }, &why);
        });
        ASSERT_TRUE(waitForWaiters(queue, 1));
        if (c.cancel)
            cancelled = true;
        if (c.note)
            queue.leaveNote(QString::fromUtf8(c.note), 100);
        EXPECT_EQ(waiter.get(), c.expected);
        EXPECT_LT(waited.elapsed(), 5000) << "the wait ends long before its 20 s time-out";
        if (c.note) {
            EXPECT_EQ(why, QString::fromUtf8(c.note));
        }
        EXPECT_EQ(queue.waiting(), 0);
        // The writer that left is not handed the turn: the queue is free after the holder.
        queue.release();
        EXPECT_EQ(queue.acquire(0, {}, nullptr), WriteQueue::Turn::Granted);
    }
}

class WriteQueueConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        db = SqlConnection::open(home.file("Data/Queue.db"), &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->execute("Create Table [Counter] ([Id] Int Not Null Primary Key, [N] Int Not Null)").ok);
        ASSERT_TRUE(db->execute("Insert Into Counter (Id, N) Values (1, 0)").ok);
    }
    std::unique_ptr<SqlConnection> other()
    {
        QString error;
        auto c = SqlConnection::open(db->fileName(), &error);
        EXPECT_TRUE(c) << error.toStdString();
        return c;
    }
    int counter() { return db->execute("Select N From Counter Where Id = 1").rows.value(0).value(0).toInt(); }
    // A write of another connection on a thread of its own.
    std::future<SqlResult> writeBeside(SqlConnection &c)
    {
        return std::async(std::launch::async, [&c] { return c.execute("Update Counter Set N = N + 1 Where Id = 1"); });
    }

    testsupport::TempHome home;
    std::unique_ptr<SqlConnection> db;
};

TEST_F(WriteQueueConnectionTest, ManyWritersReadAndWriteInTurnAndLoseNoUpdate)
{
    constexpr int Writers = 8;
    constexpr int Rounds = 40;
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w) {
        threads.emplace_back([&, w] {
            QString error;
            auto c = SqlConnection::open(db->fileName(), &error);
            if (!c) {
                failures += Rounds;
                return;
            }
            for (int i = 0; i < Rounds; ++i) {
                // A read and a write of what was read, in one transaction, and
                // every other round a write outside any.
                SqlTransaction tx(*c);
                const SqlResult read = c->execute("Select N From Counter Where Id = 1");
                const SqlResult write =
                    c->execute("Update Counter Set N = ? Where Id = 1", {read.rows.value(0).value(0).toInt() + 1});
                if (!tx.ok() || !read.ok || !write.ok || !tx.commit())
                    ++failures;
                if ((i + w) % 2 == 0 && !c->execute("Update Counter Set N = N + 1 Where Id = 1").ok)
                    ++failures;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(counter(), Writers * Rounds + Writers * Rounds / 2);
}

TEST_F(WriteQueueConnectionTest, AWriterWaitsForTheTransactionAndStartsWhenItEnds)
{
    auto second = other();
    ASSERT_TRUE(db->beginTransaction());
    ASSERT_TRUE(db->execute("Update Counter Set N = 10 Where Id = 1").ok);
    auto waiting = writeBeside(*second);
    ASSERT_TRUE(waitForWaiters(*WriteQueue::forFile(db->fileName()), 1));
    // Reads never wait for a turn.
    EXPECT_EQ(other()->execute("Select N From Counter").rows.value(0).value(0).toInt(), 0);
    ASSERT_TRUE(db->commit());
    const SqlResult r = waiting.get();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(counter(), 11);

    // A connection closed in the middle of its transaction gives its turn up
    // (and its work is rolled back).
    auto leaving = other();
    ASSERT_TRUE(leaving->beginTransaction());
    ASSERT_TRUE(leaving->execute("Update Counter Set N = 100 Where Id = 1").ok);
    auto next = writeBeside(*second);
    ASSERT_TRUE(waitForWaiters(*WriteQueue::forFile(db->fileName()), 1));
    leaving.reset();
    EXPECT_TRUE(next.get().ok);
    EXPECT_EQ(counter(), 12);
}

TEST_F(WriteQueueConnectionTest, ACommitThatLeavesALongLogIsFollowedByItsCopyIntoTheDatabase)
{
    // SQLite's own checkpoint inside the commit is replaced by one made after
    // the turn has passed on: the log is still copied, with no keeper beside.
    ASSERT_TRUE(db->execute("Create Table [Pages] ([Id] Int Not Null Primary Key, [T] VarChar(4000))").ok);
    const qint64 before = QFileInfo(db->fileName()).size();
    const QString page(3000, QLatin1Char('x'));
    ASSERT_TRUE(db->beginTransaction());
    for (int i = 1; i <= 1200; ++i)
        ASSERT_TRUE(db->execute("Insert Into Pages (Id, T) Values (?, ?)", {i, page}).ok);
    ASSERT_TRUE(db->commit());
    EXPECT_GT(QFileInfo(db->fileName()).size(), before + 1200 * 3000);
    EXPECT_EQ(WriteQueue::forFile(db->fileName())->acquire(0, {}, nullptr), WriteQueue::Turn::Granted);
    WriteQueue::forFile(db->fileName())->release();
}

TEST_F(WriteQueueConnectionTest, AWaitingWriterIsRefusedByTheTimeOutTheHoldersNoteOrTheStop)
{
    auto second = other();
    ASSERT_TRUE(db->beginTransaction());

    // The holder's note: refused with its text after its short wait.
    db->noteForWaitingWriters(QStringLiteral("The ledgers are being rebuilt"), 200);
    QElapsedTimer t;
    t.start();
    SqlResult r = writeBeside(*second).get();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("The ledgers are being rebuilt"));
    EXPECT_LT(t.elapsed(), 5000);

    // While it waits: the server stops, its session ends (its workstation
    // vanished), or its request can no longer be answered. It leaves the
    // queue at once, with the reason.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto source = std::make_shared<StatementSource>();
    source->client = false; // a save of the server's own, for that session
    second->setStopFlag(stop);
    second->setStatementSource(source);
    db->noteForWaitingWriters(QString(), 0);
    const struct
    {
        std::atomic<bool> *flag;
        const char *reason;
    } stops[] = {{stop.get(), "stopping"}, {&source->ended, "session ended"}, {&source->abandoned, "session ended"}};
    for (const auto &s : stops) {
        SCOPED_TRACE(s.reason);
        auto stopped = writeBeside(*second);
        ASSERT_TRUE(waitForWaiters(*WriteQueue::forFile(db->fileName()), 1));
        t.restart();
        *s.flag = true;
        r = stopped.get();
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(s.reason)) << r.error.toStdString();
        EXPECT_EQ(WriteQueue::forFile(db->fileName())->waiting(), 0);
        *s.flag = false;
    }

    // Otherwise the busy time-out, with SQLite's own words.
    t.restart();
    r = writeBeside(*second).get();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("database is locked"));
    EXPECT_GE(t.elapsed(), 9000);
    ASSERT_TRUE(db->commit());
    EXPECT_TRUE(second->execute("Update Counter Set N = N + 1 Where Id = 1").ok);
    EXPECT_EQ(counter(), 1);
}

// A statement's time limit counts its running, not its wait for a turn: a
// writer that waited longer than the limit behind another still runs.
TEST_F(WriteQueueConnectionTest, TheStatementLimitCountsFromTheGrantedTurn)
{
    auto second = other();
    second->setStatementTimeLimit(200);
    ASSERT_TRUE(db->beginTransaction());
    auto waiting = writeBeside(*second);
    ASSERT_TRUE(waitForWaiters(*WriteQueue::forFile(db->fileName()), 1));
    QThread::msleep(600);
    ASSERT_TRUE(db->commit());
    const SqlResult r = waiting.get();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(counter(), 1);
}

// A statement that writes the connection's own temporary schema alone (the
// session's triggers put in place) waits for no other connection's write;
// one that writes the file does.
TEST_F(WriteQueueConnectionTest, WritesOfTheTemporarySchemaAloneTakeNoTurn)
{
    auto second = other();
    ASSERT_TRUE(db->beginTransaction());
    ASSERT_TRUE(db->execute("Update Counter Set N = 5 Where Id = 1").ok);
    QElapsedTimer t;
    t.start();
    const char *temporary[] = {
        "Create Temp Trigger If Not Exists t_guard Before Insert On main.Counter Begin Select Raise(Abort, 'no'); End",
        "Create Temp Table t_work (a Int)",
        "Insert Into temp.t_work (a) Values (1)",
        "Drop Trigger temp.t_guard",
    };
    for (const char *statement : temporary) {
        const SqlResult r = second->executeNative(QString::fromLatin1(statement));
        EXPECT_TRUE(r.ok) << statement << ": " << r.error.toStdString();
    }
    EXPECT_LT(t.elapsed(), 2000) << "none waited for the transaction";
    EXPECT_EQ(WriteQueue::forFile(db->fileName())->waiting(), 0);
    // A write of the file, or of both, waits for its turn as before.
    auto both = std::async(std::launch::async, [&second] {
        return second->executeNative("Insert Into main.Counter (Id, N) Select a + 1, 0 From temp.t_work");
    });
    ASSERT_TRUE(waitForWaiters(*WriteQueue::forFile(db->fileName()), 1));
    ASSERT_TRUE(db->commit());
    EXPECT_TRUE(both.get().ok);
    EXPECT_EQ(db->execute("Select Count(*) From Counter").rows.value(0).value(0).toInt(), 2);
}

// A client's statement holds the file's writes for the write limit at most:
// stopped then with its reason, its transaction rolled back; a read is held
// to the statement limit alone, and the server's own write to neither.
TEST_F(WriteQueueConnectionTest, AClientsStatementHoldsTheWritesForTheWriteLimitAtMost)
{
    auto client = other();
    auto source = std::make_shared<StatementSource>();
    client->setStatementSource(source);
    client->setWriteTimeLimit(300);
    const QString slowCondition = "(With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < "
                                  "%1) Select Count(*) From n) > 0";
    QElapsedTimer t;
    t.start();
    SqlResult r = client->execute("Update Counter Set N = 7 Where Id = 1 And " + slowCondition.arg(2000000000));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, SqlConnection::WriteTimeLimitText(300));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(counter(), 0);
    // In a transaction the limit counts from its turn: all of it rolled back.
    ASSERT_TRUE(client->beginTransaction());
    ASSERT_TRUE(client->execute("Update Counter Set N = 8 Where Id = 1").ok);
    r = client->execute("Select Count(*) From Counter Where " + slowCondition.arg(2000000000));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, SqlConnection::WriteTimeLimitText(300));
    client->rollback();
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(WriteQueue::forFile(db->fileName())->acquire(0, {}, nullptr), WriteQueue::Turn::Granted);
    WriteQueue::forFile(db->fileName())->release();
    // A read outside a transaction holds no writes: it runs past the write limit.
    r = client->execute("Select Count(*) From Counter Where " + slowCondition.arg(3000000));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // The server's own write is not held to it.
    source->client = false;
    r = client->execute("Update Counter Set N = 9 Where Id = 1 And " + slowCondition.arg(3000000));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(counter(), 9);
}

// While a writer of the server's own (a save) waits, a client's statement
// holding the turn gives it up at half its write limit, rolled back, and the
// save goes on; with nobody of the server's waiting it keeps the whole limit.
TEST_F(WriteQueueConnectionTest, AClientsStatementGivesTheTurnUpToAWaitingSaveAtHalfItsLimit)
{
    auto client = other();
    client->setStatementSource(std::make_shared<StatementSource>());
    client->setWriteTimeLimit(4000);
    auto held = std::async(std::launch::async, [&client] {
        return client->execute("Update Counter Set N = 7 Where Id = 1 And (With Recursive n(i) As (Select 1 Union "
                               "All Select i + 1 From n) Select Count(*) From n) > 0");
    });
    // Until the client's statement holds the turn.
    const std::shared_ptr<WriteQueue> queue = WriteQueue::forFile(db->fileName());
    for (;;) {
        const WriteQueue::Turn turn = queue->acquire(0, {}, nullptr);
        if (turn != WriteQueue::Turn::Granted)
            break;
        queue->release();
        QThread::msleep(10);
    }
    auto saver = other();
    auto save = writeBeside(*saver);
    ASSERT_TRUE(waitForWaiters(*queue, 1));
    EXPECT_TRUE(queue->ownWriterWaits());
    const SqlResult r = held.get();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, SqlConnection::WriteYieldText(2000));
    EXPECT_TRUE(save.get().ok);
    EXPECT_FALSE(queue->ownWriterWaits());
    EXPECT_EQ(counter(), 1) << "the save kept, nothing of the client's statement";
}

} // namespace
