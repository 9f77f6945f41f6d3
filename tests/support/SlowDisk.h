// A slow disk for tests: a file system layer over SQLite's default one whose
// writes and syncs of main database files (where the log is copied to)
// sleep, while the log's own writes go at full speed. install() makes it the
// default for the connections opened after it, remove() puts the default
// back; writeUs and syncUs may change at any time.
#pragma once

#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace testsupport {

// The main database files' writes sleep `writeUs` a call, their syncs `syncUs`.
struct SlowDisk
{
    static inline sqlite3_vfs *root = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods methods{};
    static inline std::atomic<int> writeUs{0};
    static inline std::atomic<int> syncUs{0};
    // The writes into main database files so far.
    static inline std::atomic<int> writes{0};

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
            if (slow(f)) {
                std::this_thread::sleep_for(std::chrono::microseconds(writeUs.load()));
                ++writes;
            }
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
        writeUs = 0;
        syncUs = 0;
    }
};

} // namespace testsupport
