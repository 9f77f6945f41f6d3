// The log of a database on a disk too slow for the saves that come: a file
// system layer over SQLite's own whose writes and syncs of the database file
// itself (where the log is copied to) sleep, while the log's own writes go
// at full speed, so the copy cannot keep up with four writers. The log's
// keeper then holds the writers back while it copies: the log never grows
// past twice its limit, and every write is answered or refused (with the
// slow disk's text) within the writers' queue time; stopping the keeper in
// the middle of a copy ends it.
#include "platform/sql/SqlConnection.h"
#include "platform/sql/WalKeeper.h"
#include "platform/sql/WriteQueue.h"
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

// A layer over the default file system: the main database file's writes
// sleep `writeUs` a call, its syncs `syncUs`.
struct SlowDisk
{
    static inline sqlite3_vfs *root = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods methods{};
    static inline std::atomic<int> writeUs{0};
    static inline std::atomic<int> syncUs{0};

    struct File
    {
        sqlite3_file base;
        sqlite3_file *real;
        bool slow;
    };

    static sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }
    static bool slow(sqlite3_file *f) { return reinterpret_cast<File *>(f)->slow; }

    static int open(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
    {
        File *file = reinterpret_cast<File *>(f);
        file->real = reinterpret_cast<sqlite3_file *>(file + 1);
        file->slow = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        const int rc = root->xOpen(root, name, file->real, flags, outFlags);
        if (rc != SQLITE_OK || !file->real->pMethods) {
            file->base.pMethods = nullptr;
            return rc;
        }
        file->base.pMethods = &methods;
        return rc;
    }

    static void install()
    {
        root = sqlite3_vfs_find(nullptr);
        vfs = *root;
        vfs.zName = "slowdisk";
        vfs.szOsFile = int(sizeof(File)) + root->szOsFile;
        vfs.xOpen = &open;
        methods.iVersion = 3;
        methods.xClose = [](sqlite3_file *f) {
            const int rc = real(f)->pMethods->xClose(real(f));
            f->pMethods = nullptr;
            return rc;
        };
        methods.xRead = [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), b, n, o);
        };
        methods.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
            if (slow(f))
                std::this_thread::sleep_for(std::chrono::microseconds(writeUs.load()));
            return real(f)->pMethods->xWrite(real(f), b, n, o);
        };
        methods.xTruncate = [](sqlite3_file *f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); };
        methods.xSync = [](sqlite3_file *f, int flags) {
            if (slow(f))
                std::this_thread::sleep_for(std::chrono::microseconds(syncUs.load()));
            return real(f)->pMethods->xSync(real(f), flags);
        };
        methods.xFileSize = [](sqlite3_file *f, sqlite3_int64 *s) { return real(f)->pMethods->xFileSize(real(f), s); };
        methods.xLock = [](sqlite3_file *f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        methods.xUnlock = [](sqlite3_file *f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        methods.xCheckReservedLock = [](sqlite3_file *f, int *r) {
            return real(f)->pMethods->xCheckReservedLock(real(f), r);
        };
        methods.xFileControl = [](sqlite3_file *f, int op, void *a) {
            return real(f)->pMethods->xFileControl(real(f), op, a);
        };
        methods.xSectorSize = [](sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file *f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        methods.xShmMap = [](sqlite3_file *f, int i, int s, int e, void volatile **p) {
            return real(f)->pMethods->xShmMap(real(f), i, s, e, p);
        };
        methods.xShmLock = [](sqlite3_file *f, int o, int n, int fl) {
            return real(f)->pMethods->xShmLock(real(f), o, n, fl);
        };
        methods.xShmBarrier = [](sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); };
        methods.xShmUnmap = [](sqlite3_file *f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
        // No memory mapping: every page goes through xWrite.
        methods.xFetch = [](sqlite3_file *, sqlite3_int64, int, void **p) {
            *p = nullptr;
            return SQLITE_OK;
        };
        methods.xUnfetch = [](sqlite3_file *, sqlite3_int64, void *) { return SQLITE_OK; };
        sqlite3_vfs_register(&vfs, 1);
    }

    static void remove()
    {
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(root, 1);
    }
};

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
