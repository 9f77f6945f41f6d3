// The log of a database on a disk too slow for the saves that come: a file
// system layer over SQLite's own whose writes and syncs of the database file
// itself (where the log is copied to) sleep, while the log's own writes go
// at full speed, so the copy cannot keep up with four writers. The log's
// keeper then holds the writers back while it copies: the log never grows
// past twice its limit, and every write is answered or refused (with the
// slow disk's text) within the writers' queue time; stopping the keeper in
// the middle of a copy ends it. A write behind a copy that cannot keep up is
// refused with the slow disk's text and keeps nothing.
#include "platform/sql/SqlConnection.h"
#include "platform/sql/WalKeeper.h"
#include "platform/sql/WriteQueue.h"
#include "support/SlowDisk.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

constexpr qint64 KiB = 1024;
using testsupport::SlowDisk;

} // namespace

TEST(SlowDisk, TheLogStaysWithinTwiceItsLimitAndEveryWriteIsAnsweredWithinTheQueuesTime)
{
    testsupport::TempHome home;
    SlowDisk::install();
    const auto uninstall = qScopeGuard([] { SlowDisk::remove(); });
    const QString file = home.file(QStringLiteral("Clinic.db"));
    {
        QString error;
        auto db = sql::SqlConnection::open(file, &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->executeNative("Create Table Pages (ID Integer Primary Key, Body Blob)").ok);
    }
    // About 2 MB/s into the database file, a sync 50 ms.
    SlowDisk::writeUs = 2000;
    SlowDisk::syncUs = 50000;
    sql::WalKeeper::Limits limits;
    limits.truncateBytes = 256 * KiB;
    limits.limitBytes = 1024 * KiB;
    limits.intervalMs = 20;
    auto keeper = std::make_unique<sql::WalKeeper>(file, limits, nullptr);

    constexpr int Writers = 4;
    std::atomic<bool> stop{false};
    std::atomic<qint64> largest{0};
    std::atomic<int> kept{0}, refusedSlow{0}, refusedOtherwise{0};
    std::atomic<qint64> longestMs{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w)
        writers.emplace_back([&] {
            QString error;
            auto db = sql::SqlConnection::open(file, &error);
            ASSERT_TRUE(db) << error.toStdString();
            while (!stop) {
                QElapsedTimer took;
                took.start();
                const sql::SqlResult r =
                    db->executeNative("Insert Into Pages (Body) Select randomblob(4096) From (Select 1 Union All "
                                      "Select 2 Union All Select 3 Union All Select 4)");
                qint64 ms = took.elapsed();
                qint64 before = longestMs.load();
                while (ms > before && !longestMs.compare_exchange_weak(before, ms)) {
                }
                if (r.ok)
                    ++kept;
                else if (r.error == sql::WriteQueue::slowDiskText())
                    ++refusedSlow;
                else
                    ++refusedOtherwise, ADD_FAILURE() << r.error.toStdString();
            }
        });
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 4000) {
        const qint64 log = sql::WalKeeper::logBytes(file);
        qint64 before = largest.load();
        while (log > before && !largest.compare_exchange_weak(before, log)) {
        }
        QThread::msleep(5);
    }
    // Stopped in the middle of its work, the keeper ends.
    QElapsedTimer stopping;
    stopping.start();
    keeper.reset();
    const qint64 stopMs = stopping.elapsed();
    stop = true;
    for (auto &t : writers)
        t.join();

    EXPECT_LE(largest.load(), 2 * limits.limitBytes) << "the log outgrew its bound";
    EXPECT_GT(kept.load(), 0);
    EXPECT_EQ(refusedOtherwise.load(), 0);
    // The queue's time, and the statement's own (a page or so on this disk).
    EXPECT_LE(longestMs.load(), sql::WriteQueue::TurnTimeoutMs + 5000);
    EXPECT_LE(stopMs, sql::WriteQueue::TurnTimeoutMs) << "the keeper's stop waited for its copy";
    std::fprintf(stderr, "kept %d, refused as slow %d, largest log %lld KiB, longest write %lld ms, stop %lld ms\n",
                 kept.load(), refusedSlow.load(), largest.load() / KiB, longestMs.load(), stopMs);
}

// A log past its limit whose copy cannot keep up: a write that may wait a
// short while (as a login's hash made anew does) is refused with the slow
// disk's text while the keeper copies, keeps nothing, and goes through once
// the copy is made.
TEST(SlowDisk, AWriteWhileTheCopyCannotKeepUpIsRefusedWithTheSlowDisksText)
{
    testsupport::TempHome home;
    SlowDisk::install();
    const auto uninstall = qScopeGuard([] { SlowDisk::remove(); });
    const QString file = home.file(QStringLiteral("Clinic.db"));
    QString error;
    auto db = sql::SqlConnection::open(file, &error, true);
    ASSERT_TRUE(db) << error.toStdString();
    ASSERT_TRUE(db->executeNative("Create Table Pages (ID Integer Primary Key, Body Blob)").ok);
    // A MiB of log at full speed, before anyone copies it.
    ASSERT_TRUE(db->executeNative("With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 256) "
                                  "Insert Into Pages (Body) Select randomblob(4000) From n")
                    .ok);
    sql::WalKeeper::Limits limits;
    limits.truncateBytes = 64 * KiB;
    limits.limitBytes = 256 * KiB;
    limits.intervalMs = 20;
    ASSERT_GT(sql::WalKeeper::logBytes(file), limits.limitBytes);
    // Now every page written into the database file takes 5 ms: the copy of
    // the log's 256 pages and more takes over a second.
    SlowDisk::writeUs = 5000;
    auto keeper = std::make_unique<sql::WalKeeper>(file, limits, nullptr);
    {
        const sql::SqlConnection::WriteWaitScope briefly(*db, 300);
        const sql::SqlResult refused = db->executeNative("Insert Into Pages (ID, Body) Values (100000, x'00')");
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error, sql::WriteQueue::slowDiskText());
    }
    // Once the keeper has copied the log, the write goes through.
    for (int i = 0; i < 6000 && sql::WalKeeper::logBytes(file) > limits.limitBytes; ++i)
        QThread::msleep(10);
    ASSERT_LE(sql::WalKeeper::logBytes(file), limits.limitBytes) << "the keeper never copied the log";
    SlowDisk::writeUs = 0;
    const sql::SqlResult kept = db->executeNative("Insert Into Pages (ID, Body) Values (100001, x'00')");
    EXPECT_TRUE(kept.ok) << kept.error.toStdString();
    const sql::SqlResult ids = db->executeNative("Select Count(*), Sum(ID = 100000), Sum(ID = 100001) From Pages");
    ASSERT_TRUE(ids.ok);
    EXPECT_EQ(ids.rows.value(0).value(0).toInt(), 257);
    EXPECT_EQ(ids.rows.value(0).value(1).toInt(), 0) << "the refused write kept something";
    EXPECT_EQ(ids.rows.value(0).value(2).toInt(), 1);
    keeper.reset();
}
