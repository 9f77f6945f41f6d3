// Saves that wait together share one transaction on the file's writer: each
// keeps only its own work, one whose caller has gone is not run, a
// transaction the engine ends answers every save made in it as not kept, and
// a turn refused refuses every save waiting for it with the reason, saves
// sent from a pool's few threads all wait together, a first
// save refused leaves the others to the next transaction, and the log starts
// over under a steady stream of saves; what a transaction kept
// serves the next one until another connection commits.
#include "server/money/SaveBatches.h"

#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/WriteGate.h"
#include "server/core/WriteTransaction.h"
#include "tests/support/SlowDisk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Save = std::function<void(sql::SqlConnection &)>;

class SaveBatchesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        session = sql::SqlConnection::open(home.file(QStringLiteral("Data/Batches.db")), &error, true);
        ASSERT_TRUE(session) << error.toStdString();
        ASSERT_TRUE(session->execute(QStringLiteral("Create Table Notes (Id Integer Not Null Primary Key)")).ok);
        holder = sql::SqlConnection::open(session->fileName(), &error);
        ASSERT_TRUE(holder) << error.toStdString();
        batches = SaveBatches::forConnection(*session, &error);
        ASSERT_TRUE(batches) << error.toStdString();
    }
    void TearDown() override
    {
        for (auto &t : threads)
            if (t.joinable())
                t.join();
    }

    // A save of the note `id` in a transaction of its own; `then` runs in it
    // after the insert.
    static Save note(int id, std::function<void(WriteTransaction &)> then = {})
    {
        return [id, then](sql::SqlConnection &db) {
            QString error;
            RunWriteTransaction(
                db,
                [&](WriteTransaction &tx) {
                    tx.exec(QStringLiteral("Insert Into Notes (Id) Values (?)"), {id});
                    if (then)
                        then(tx);
                    return true;
                },
                &error);
        };
    }

    // Sends `saves` one after another, each on a thread of its own, while
    // another connection holds the file's turn to write, so that all of them
    // wait; then lets the turn go and waits for their answers.
    std::vector<QString> sendWhileHeld(const std::vector<Save> &saves, const std::vector<bool> &gone = {})
    {
        std::vector<QString> answers(saves.size());
        for (size_t i = 0; i < saves.size(); ++i) {
            const bool callerGone = i < gone.size() && gone[i];
            threads.emplace_back([this, &saves, &answers, i, callerGone] {
                answers[i] = batches->run(saves[i], [callerGone] { return callerGone; });
            });
            waitForWaiting(int(i) + 1);
        }
        holder->rollback();
        for (auto &t : threads)
            t.join();
        threads.clear();
        return answers;
    }
    void waitForWaiting(int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (batches->waiting() < count && std::chrono::steady_clock::now() < deadline)
            QThread::msleep(1);
        ASSERT_EQ(batches->waiting(), count);
    }
    QList<int> notes()
    {
        QList<int> ids;
        for (const auto &row : session->execute(QStringLiteral("Select Id From Notes Order By Id")).rows)
            ids << row.value(0).toInt();
        return ids;
    }

    testsupport::TempHome home;
    std::unique_ptr<sql::SqlConnection> session;
    std::unique_ptr<sql::SqlConnection> holder;
    std::shared_ptr<SaveBatches> batches;
    std::vector<std::thread> threads;
};

TEST_F(SaveBatchesTest, SavesThatWaitTogetherShareOneCommitAndEachKeepsOnlyItsOwnWork)
{
    ASSERT_TRUE(holder->beginTransaction());
    const auto refused = [](WriteTransaction &tx) { tx.fail(QStringLiteral("refused")); };
    const std::vector<QString> answers =
        sendWhileHeld({note(1), note(2), note(3, refused), note(4), note(5)}, {false, false, false, false, true});

    EXPECT_EQ(batches->committed(), 1);
    EXPECT_EQ(notes(), QList<int>({1, 2, 4}));
    for (int i : {0, 1, 2, 3})
        EXPECT_EQ(answers[i], QString()) << i; // the refusal is the save's own answer
    EXPECT_TRUE(answers[4].contains(QStringLiteral("session ended"))) << answers[4].toStdString();
    // The same object serves every session of the file.
    QString error;
    EXPECT_EQ(SaveBatches::forConnection(*holder, &error), batches);
}

// The first save of a transaction holds all of it: refused, it rolls the
// transaction back whole, and the saves waiting behind it share the next,
// where a save refused after one kept undoes only its own work.
TEST_F(SaveBatchesTest, AFirstSaveRefusedLeavesTheSavesBehindItToTheNextTransaction)
{
    ASSERT_TRUE(holder->beginTransaction());
    const auto refused = [](WriteTransaction &tx) { tx.fail(QStringLiteral("refused")); };
    const std::vector<QString> answers = sendWhileHeld({note(1, refused), note(2), note(3, refused), note(4)});

    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], QString()) << i; // each refusal is the save's own answer
    EXPECT_EQ(notes(), QList<int>({2, 4}));
    EXPECT_EQ(batches->committed(), 1);
    EXPECT_FALSE(session->inTransaction());
    // A save alone after them, refused, keeps nothing and commits nothing.
    EXPECT_EQ(batches->run(note(5, refused), {}), QString());
    EXPECT_EQ(batches->committed(), 1);
    EXPECT_EQ(batches->run(note(6), {}), QString());
    EXPECT_EQ(notes(), QList<int>({2, 4, 6}));
}

// Saves after the first take no savepoint: one refused after others undoes
// them too, and all of them run again in the next transaction, where each
// save is a savepoint: there the refused one undoes only its own work, and
// so do the refusals of the transactions after it, each save run once.
TEST_F(SaveBatchesTest, ALaterSaveRefusedRunsItsTransactionAgainCarefully)
{
    std::vector<std::atomic<int>> runs(7);
    const auto counted = [&runs](int id, std::function<void(WriteTransaction &)> then = {}) -> Save {
        return [&runs, id, inner = note(id, std::move(then))](sql::SqlConnection &db) {
            ++runs[id];
            inner(db);
        };
    };
    const auto refused = [](WriteTransaction &tx) { tx.fail(QStringLiteral("refused")); };
    ASSERT_TRUE(holder->beginTransaction());
    std::vector<QString> answers = sendWhileHeld({counted(1), counted(2), counted(3, refused), counted(4)});

    for (const QString &answer : answers)
        EXPECT_EQ(answer, QString()) << answer.toStdString();
    EXPECT_EQ(notes(), QList<int>({1, 2, 4}));
    EXPECT_EQ(batches->committed(), 1) << "the undone transaction committed nothing";
    EXPECT_EQ(runs[1], 2);
    EXPECT_EQ(runs[2], 2);
    EXPECT_EQ(runs[3], 2) << "the refused save decided again on what the others wrote";
    EXPECT_EQ(runs[4], 1);

    // The next transaction is careful: its refused save undoes itself alone.
    ASSERT_TRUE(holder->beginTransaction());
    answers = sendWhileHeld({counted(5), counted(6, refused)});
    EXPECT_EQ(answers, std::vector<QString>(2));
    EXPECT_EQ(notes(), QList<int>({1, 2, 4, 5}));
    EXPECT_EQ(runs[5], 1);
    EXPECT_EQ(runs[6], 1);
    EXPECT_EQ(batches->committed(), 2);
}

TEST_F(SaveBatchesTest, WhatATransactionKeptServesTheNextUntilAnotherConnectionCommits)
{
    // A save keeps its number in its transaction and tells what it found
    // kept there (0: nothing).
    const auto foundKept = [this](int id) {
        int found = 0;
        const QString answer = batches->run(note(id,
                                                 [&found, id](WriteTransaction &tx) {
                                                     std::any &kept = tx.kept("number");
                                                     if (kept.has_value())
                                                         found = std::any_cast<int>(kept);
                                                     kept = id;
                                                 }),
                                            {});
        EXPECT_TRUE(answer.isEmpty()) << answer.toStdString();
        return found;
    };
    EXPECT_EQ(foundKept(1), 0);
    EXPECT_EQ(foundKept(2), 1); // the writer's own commits leave it
    ASSERT_TRUE(session->execute(QStringLiteral("Insert Into Notes (Id) Values (100)")).ok);
    EXPECT_EQ(foundKept(3), 0); // another connection committed: read again
    EXPECT_EQ(foundKept(4), 3);
    // A transaction lost (the engine ended it) leaves nothing kept.
    const QString lost = batches->run(note(5,
                                           [](WriteTransaction &tx) {
                                               tx.kept("number") = 5;
                                               tx.connection().executeNative(QStringLiteral("ROLLBACK"));
                                           }),
                                      {});
    EXPECT_TRUE(lost.startsWith(QStringLiteral("The save was not kept"))) << lost.toStdString();
    EXPECT_EQ(foundKept(6), 0);
    EXPECT_EQ(notes(), (QList<int>{1, 2, 3, 4, 6, 100}));
}

// The server runs saves on a pool of few threads: a save that waits lends
// its thread's place to the calls behind it, so that six saves sent from
// tasks of a pool of two all wait together and share one commit (holding
// their threads, only two could), and each place comes back with its answer.
TEST_F(SaveBatchesTest, SavesThatWaitLendTheirPoolPlacesToTheSavesBehindThem)
{
    ASSERT_TRUE(holder->beginTransaction());
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    constexpr int Saves = 6;
    std::vector<QString> answers(Saves, QStringLiteral("not answered"));
    for (int i = 0; i < Saves; ++i)
        pool.start([this, &pool, &answers, i] {
            const remote::PoolTaskScope scope(&pool);
            answers[size_t(i)] = batches->run(note(i + 1), {});
        });
    waitForWaiting(Saves);
    holder->rollback();
    ASSERT_TRUE(pool.waitForDone(10000));

    EXPECT_EQ(batches->committed(), 1);
    EXPECT_EQ(notes(), QList<int>({1, 2, 3, 4, 5, 6}));
    for (int i = 0; i < Saves; ++i)
        EXPECT_EQ(answers[size_t(i)], QString()) << i;
    EXPECT_EQ(pool.activeThreadCount(), 0) << "a place lent was not taken back";
    // Outside a pool's task a save waits as before, lending nothing.
    EXPECT_EQ(batches->run(note(7), {}), QString());
}

TEST_F(SaveBatchesTest, ASaveWhoseCallerGoesWhileItWaitsLeavesTheLine)
{
    ASSERT_TRUE(holder->beginTransaction());
    std::atomic<bool> gone{false};
    QString leader, left;
    threads.emplace_back([&] { leader = batches->run(note(1), {}); });
    waitForWaiting(1);
    threads.emplace_back([&] { left = batches->run(note(2), [&gone] { return gone.load(); }); });
    waitForWaiting(2);
    gone = true;
    threads.back().join(); // while the turn is still held
    EXPECT_TRUE(left.contains(QStringLiteral("session ended"))) << left.toStdString();
    EXPECT_EQ(batches->waiting(), 1);
    holder->rollback();
    threads.front().join();
    threads.clear();
    EXPECT_EQ(leader, QString());
    EXPECT_EQ(notes(), QList<int>({1}));
}

TEST_F(SaveBatchesTest, ATransactionTheEngineEndsAnswersEverySaveMadeInItAsNotKept)
{
    ASSERT_TRUE(holder->beginTransaction());
    // As a full disk or a failed write does, the engine rolls the whole
    // transaction back from inside the second save.
    const auto engineEnds = [](WriteTransaction &tx) { tx.connection().executeNative(QStringLiteral("ROLLBACK")); };
    const std::vector<QString> answers = sendWhileHeld({note(1), note(2, engineEnds), note(3)});

    EXPECT_TRUE(answers[0].startsWith(QStringLiteral("The save was not kept"))) << answers[0].toStdString();
    EXPECT_TRUE(answers[1].startsWith(QStringLiteral("The save was not kept"))) << answers[1].toStdString();
    EXPECT_EQ(answers[2], QString()) << "the save after it goes in the next transaction";
    EXPECT_EQ(notes(), QList<int>({3}));
    EXPECT_EQ(batches->committed(), 1);
}

TEST_F(SaveBatchesTest, ATurnRefusedRefusesEverySaveWaitingWithItsReason)
{
    ASSERT_TRUE(holder->beginTransaction());
    const QString why = QStringLiteral("The ledgers are being rebuilt");
    holder->noteForWaitingWriters(why, 300);
    std::vector<QString> answers(3);
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&, i] { answers[i] = batches->run(note(i + 1), {}); });
    for (auto &t : threads)
        t.join();
    threads.clear();
    holder->rollback();

    for (const QString &answer : answers)
        EXPECT_EQ(answer, why);
    EXPECT_EQ(notes(), QList<int>());
    EXPECT_EQ(batches->committed(), 0);
    // The next save finds the turn free.
    EXPECT_EQ(batches->run(note(9), {}), QString());
    EXPECT_EQ(notes(), QList<int>({9}));
}

// The database's log removed while saves wait for the shared transaction:
// its commit finds it, so no save of it is answered as kept; each is told the
// fault, and every save after it is refused at once with the same text.
TEST_F(SaveBatchesTest, ASharedCommitThatFindsTheLogGoneAnswersEverySaveOfItWithTheFault)
{
    const std::shared_ptr<sql::WriteGate> gate = sql::WriteGate::forFile(session->fileName());
    ASSERT_TRUE(holder->beginTransaction());
    std::vector<QString> answers(3);
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] { answers[i] = batches->run(note(i + 1), {}); });
        waitForWaiting(i + 1);
    }
    ASSERT_TRUE(QFile::remove(session->fileName() + QStringLiteral("-wal")));
    holder->rollback();
    for (auto &t : threads)
        t.join();
    threads.clear();

    const QString fault = sql::WriteGate::faultText(sql::WriteGate::Fault::LogGone);
    for (const QString &answer : answers)
        EXPECT_EQ(answer, fault);
    EXPECT_EQ(batches->committed(), 0);
    EXPECT_EQ(notes(), QList<int>());
    EXPECT_EQ(gate->fault(), sql::WriteGate::Fault::LogGone);
    EXPECT_EQ(batches->run(note(9), {}), fault);
    EXPECT_EQ(notes(), QList<int>());
}

TEST_F(SaveBatchesTest, TheLogStartsOverUnderASteadyStreamOfSaves)
{
    ASSERT_TRUE(session->executeNative(QStringLiteral("Create Table Blobs (Id Integer Primary Key, Data Blob)")).ok);
    // Four sessions saving 64 log frames each, 160 times between them: 40 MiB
    // of log if it never started over.
    constexpr int Sessions = 4, Each = 40;
    const QByteArray data(64 * 4096 - 512, 'x');
    const QString log = session->fileName() + QStringLiteral("-wal");
    std::atomic<qint64> largest{0};
    std::atomic<int> failed{0};
    for (int t = 0; t < Sessions; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < Each; ++i) {
                const QString lost = batches->run(
                    [&](sql::SqlConnection &db) {
                        QString error;
                        if (!RunWriteTransaction(
                                db,
                                [&](WriteTransaction &tx) {
                                    tx.exec(QStringLiteral("Insert Into Blobs (Data) Values (?)"), {data});
                                    return true;
                                },
                                &error))
                            ++failed;
                    },
                    {});
                if (!lost.isEmpty())
                    ++failed;
                const qint64 size = QFileInfo(log).size();
                for (qint64 was = largest; size > was && !largest.compare_exchange_weak(was, size);) {
                }
            }
        });
    for (auto &t : threads)
        t.join();
    threads.clear();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(session->execute(QStringLiteral("Select Count(*) From Blobs")).rows.value(0).value(0).toInt(),
              Sessions * Each);
    // Started over once past 2,000 frames (8 MiB), with at most one
    // transaction of the four sessions' saves beyond that.
    EXPECT_LT(largest.load(), qint64(12) << 20);
}

// On a disk too slow for the copy of the log into the database, the copy a
// long log makes due is made on the writer's own thread: the save whose
// commit left it due is answered before the copy has written much, and the
// next transaction begins only after it (the log then starts over).
TEST_F(SaveBatchesTest, ASavesAnswerWaitsForNoCopyOfTheLog)
{
    using testsupport::SlowDisk;
    SlowDisk::install();
    const auto uninstall = qScopeGuard([] { SlowDisk::remove(); });
    QString error;
    auto slow = sql::SqlConnection::open(home.file(QStringLiteral("Data/Slow.db")), &error, true);
    ASSERT_TRUE(slow) << error.toStdString();
    ASSERT_TRUE(slow->execute(QStringLiteral("Create Table Blobs (Id Integer Primary Key, Data Blob)")).ok);
    const std::shared_ptr<SaveBatches> writer = SaveBatches::forConnection(*slow, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    const auto rows = [](int count) -> Save {
        return [count](sql::SqlConnection &db) {
            const QByteArray data(4000, 'x'); // a page each
            QString ignored;
            RunWriteTransaction(
                db,
                [&](WriteTransaction &tx) {
                    for (int i = 0; i < count; ++i)
                        tx.exec(QStringLiteral("Insert Into Blobs (Data) Values (?)"), {data});
                    return true;
                },
                &ignored);
        };
    };
    // 2,100 pages: the commit leaves the log long. Each page copied into
    // the database file takes 20 ms from now on: the copy, over 40 s.
    SlowDisk::writeUs = 20000;
    const int writesBefore = SlowDisk::writes;
    EXPECT_EQ(writer->run(rows(2100), {}), QString());
    const int copiedBeforeAnswer = SlowDisk::writes - writesBefore;
    EXPECT_LT(copiedBeforeAnswer, 2000) << "the answer waited for the log's copy";
    SlowDisk::writeUs = 0;
    // The next save's transaction begins after the copy: the log starts over.
    EXPECT_EQ(writer->run(rows(1), {}), QString());
    sqlite3 *look = nullptr;
    ASSERT_EQ(sqlite3_open_v2(slow->fileName().toUtf8().constData(), &look, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const auto closeLook = qScopeGuard([look] { sqlite3_close_v2(look); });
    ASSERT_EQ(sqlite3_exec(look, "Select Count(*) From Blobs", nullptr, nullptr, nullptr), SQLITE_OK);
    int frames = -1;
    ASSERT_EQ(sqlite3_wal_checkpoint_v2(look, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr), SQLITE_OK);
    EXPECT_LT(frames, 100) << "the second save's transaction did not start the log over";
    EXPECT_EQ(slow->execute(QStringLiteral("Select Count(*) From Blobs")).rows.value(0).value(0).toInt(), 2101);
}

// A save that runs past the write limit inside the shared transaction, or
// whose caller goes while it runs, is stopped at its next statement and
// refused alone: the saves before and after it in the transaction stay.
TEST_F(SaveBatchesTest, ASaveStoppedInTheSharedTransactionLosesOnlyItsOwnWork)
{
    QString error;
    auto limited = sql::SqlConnection::open(home.file(QStringLiteral("Data/Limited.db")), &error, true);
    ASSERT_TRUE(limited) << error.toStdString();
    ASSERT_TRUE(limited->execute(QStringLiteral("Create Table Notes (Id Integer Not Null Primary Key)")).ok);
    limited->setWriteTimeLimit(300);
    auto held = sql::SqlConnection::open(limited->fileName(), &error);
    ASSERT_TRUE(held);
    const std::shared_ptr<SaveBatches> writer = SaveBatches::forConnection(*limited, &error);
    ASSERT_TRUE(writer) << error.toStdString();

    std::atomic<bool> callerGone{false};
    const auto endless = [](WriteTransaction &tx) {
        for (int i = 1000;; ++i) // a row at a time, each a statement of its own
            tx.exec(QStringLiteral("Insert Into Notes (Id) Values (?)"), {i});
    };
    const auto goesAway = [&callerGone](WriteTransaction &tx) {
        tx.exec(QStringLiteral("Insert Into Notes (Id) Values (2000000)"));
        callerGone = true;
        tx.exec(QStringLiteral("Insert Into Notes (Id) Values (2000001)"));
    };
    QString stoppedWhy, goneWhy;
    const auto reporting = [](int id, std::function<void(WriteTransaction &)> then, QString *why) -> Save {
        return [id, then, why](sql::SqlConnection &db) {
            RunWriteTransaction(
                db,
                [&](WriteTransaction &tx) {
                    tx.exec(QStringLiteral("Insert Into Notes (Id) Values (?)"), {id});
                    then(tx);
                    return true;
                },
                why);
        };
    };
    const std::vector<Save> saves = {note(1), reporting(2, endless, &stoppedWhy), note(3),
                                     reporting(4, goesAway, &goneWhy), note(5)};
    const std::vector<std::function<bool()>> gone = {{}, {}, {}, [&callerGone] { return callerGone.load(); }, {}};
    ASSERT_TRUE(held->beginTransaction());
    std::vector<QString> answers(saves.size());
    std::vector<std::thread> sent;
    for (size_t i = 0; i < saves.size(); ++i) {
        sent.emplace_back([&, i] { answers[i] = writer->run(saves[i], gone[i]); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (writer->waiting() < int(i) + 1 && std::chrono::steady_clock::now() < deadline)
            QThread::msleep(1);
    }
    held->rollback();
    for (auto &t : sent)
        t.join();
    EXPECT_EQ(writer->committed(), 1) << "one transaction held them all";
    QList<int> ids;
    for (const auto &row : limited->execute(QStringLiteral("Select Id From Notes Order By Id")).rows)
        ids << row.value(0).toInt();
    EXPECT_EQ(ids, QList<int>({1, 3, 5}));
    for (const QString &answer : answers)
        EXPECT_EQ(answer, QString()) << "each save answered its own refusal: " << answer.toStdString();
    EXPECT_TRUE(stoppedWhy.contains(SaveBatches::TimeLimitText(300))) << stoppedWhy.toStdString();
    EXPECT_TRUE(goneWhy.contains(QStringLiteral("session ended"))) << goneWhy.toStdString();
}

} // namespace
