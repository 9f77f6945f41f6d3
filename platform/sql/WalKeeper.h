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
//   asks the holders to let go (`heldBack`).
#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

namespace sql {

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
    };

    // Starts looking at the log of `databaseFile` every limits.intervalMs
    // (0: never by itself; look() then does it).
    WalKeeper(const QString &databaseFile, const Limits &limits, HeldBack heldBack);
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

    const QString m_file;
    const Limits m_limits;
    const HeldBack m_heldBack;
    std::mutex m_lookMutex; // one look at a time
    sqlite3 *m_db = nullptr;
    int m_framesLastLook = -1; // frames of the log at the last look; -1: none
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace sql
