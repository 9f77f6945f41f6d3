// Keeps the write-ahead log of one database file small. The engine's own
// checkpoint after commits copies the log into the database but leaves the
// file at its largest, and starts the log over only when no reader is on it:
// under a steady load of many sessions there always is one, and the file
// grows without end. The keeper looks at the log on a thread of its own:
// - a log past `truncateBytes` is copied into the database as far as the
//   readers' snapshots allow, then copied whole and truncated to nothing:
//   the truncation waits a moment for the writer and the readers on the log,
//   holding writers back meanwhile (readers that come meanwhile read the
//   database alone); when they take longer it is tried at the next look;
// - a reader that keeps a snapshot older than the last look (rows a session
//   keeps for a later part of a list, a long query) stops the copy there, and
//   the keeper waits for nobody then; once the log passes `limitBytes` so, it
//   asks the holders to let go (`heldBack`);
// - a log past `limitBytes` that no reader holds, or any log past
//   `truncateBytes` once a copy beside the writers took longer than the
//   readers' wait (a disk too slow for them), is copied with the writers
//   held back: the keeper takes its turn in the file's writers' queue
//   (behind the writer now running), so new writes wait for the copy, and a
//   writer whose time in the queue runs out meanwhile is refused with
//   WriteQueue::slowDiskText(). The log thus stays near its limit on any disk.
// It also watches the files themselves (see WriteGate): once the database
// file or its log is removed, renamed or replaced, or the database file is
// cut short, it loses the file's write gate, so that no write is answered as
// kept from then on, and keeps what the process still holds:
// - the database file gone from its path: the whole log is copied into the
//   file it still holds open (readable as /proc/<pid>/fd/<n> until the
//   server stops), and the database it reads is written back to the path
//   when it is free, or beside it (<file>.kept-<date>-<time>) when another
//   file took it (see writeBackHeldDatabase); then the log and shared-memory
//   files left at the path, which are the lost file's own, are removed, so
//   that no start ever reads them with another file;
// - the log gone: the whole log, which its connection still holds open, is
//   copied into the database file, which then holds every write answered
//   before;
// - the database file cut short: nothing it holds is whole any more (the
//   pages cut off are gone), so nothing is copied into the cut file; the
//   log, which holds the latest of what was written, is renamed beside
//   (<file>-wal.kept-<date>-<time>), so that no start reads it with a file
//   put in the cut one's place.
#pragma once

#include "HeldDatabase.h"
#include "WriteGate.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace sql {

class WriteQueue;

class WalKeeper
{
public:
    struct Limits
    {
        qint64 truncateBytes = 4 * 1024 * 1024;
        qint64 limitBytes = 16 * 1024 * 1024;
        int intervalMs = 100;
        // How long the truncation waits for the readers still on the log.
        int readersWaitMs = 200;
    };
    // Called on the keeper's thread when readers hold the log past its limit,
    // with the log's size.
    using HeldBack = std::function<void(qint64 logBytes)>;

    // What one look found and did.
    struct Look
    {
        qint64 logBytes = 0; // the log's size before
        bool copied = false; // all of the log is in the database (as it was when looked at)
        bool truncated = false;
        bool heldBack = false; // readers held it past the limit
        bool lost = false; // the path no longer names the file
        bool writersHeld = false; // copied with the writers held back
    };

    // What was kept of a lost file, told once.
    struct Kept
    {
        WriteGate::Fault fault = WriteGate::Fault::None;
        bool heldWhole = false; // the file held open holds the whole log
        WrittenBack copy; // the database written back (DatabaseGone)
        QString logKept; // where the log was renamed (DatabaseCut)
    };
    using LostFileKept = std::function<void(const Kept &)>;

    // Starts looking at the log of `databaseFile` every limits.intervalMs
    // (0: never by itself; look() then does it). The file is opened now:
    // the keeper works on the file named at its start, never another one
    // put in its place later.
    // `lostFileKept` (may be empty) is called on the keeper's thread once
    // the file's gate is lost and what could be kept is: the database
    // written back, or the held file holding the whole log.
    WalKeeper(const QString &databaseFile, const Limits &limits, HeldBack heldBack, LostFileKept lostFileKept = {});
    ~WalKeeper();
    WalKeeper(const WalKeeper &) = delete;
    WalKeeper &operator=(const WalKeeper &) = delete;

    // One look now, on the calling thread.
    Look look();
    // The size of the log file of `databaseFile` (0 when there is none).
    static qint64 logBytes(const QString &databaseFile);

private:
    void run();
    bool openDatabase();
    // A checkpoint of `mode`, tried again while another holds the checkpoint
    // lock, up to the readers' wait.
    int checkpoint(int mode, int *frames, int *copied);
    // The file's gate is lost: keeps what it can (once it can), and tells.
    void keepLostFile(const WriteGate &gate);
    // Removes the log and shared-memory files at the path that are the lost
    // file's own; or, `keepLog`, renames the log beside and answers where.
    QString clearLostFilesLog(const WriteGate &gate, bool keepLog);
    // Takes the writers' turn and copies the whole log, truncating it; true
    // when it did. `keptByReaders`: readers on the log kept it from it.
    bool copyHoldingWriters(bool *keptByReaders);

    const QString m_file;
    const Limits m_limits;
    const HeldBack m_heldBack;
    const LostFileKept m_lostFileKept;
    std::shared_ptr<WriteQueue> m_writers; // of the file, told the keeper watches it
    std::mutex m_lookMutex; // one look at a time
    sqlite3 *m_db = nullptr;
    int m_framesLastLook = -1; // frames of the log at the last look; -1: none
    Kept m_kept; // what was kept of the lost file
    bool m_writeBackTried = false;
    bool m_lostLogRemoved = false;
    bool m_lostTold = false;
    bool m_readersHeld = false; // the last copy beside the writers was held back by a reader
    bool m_slowDisk = false; // the last copy took longer than the readers' wait: copy with writers held
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_stopping{false}; // asked while it waits for the writers' turn
    std::atomic<sqlite3 *> m_opened{nullptr}; // m_db once open, for the stop's interrupt
    std::thread m_thread;
};

} // namespace sql
