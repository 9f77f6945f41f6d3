// The queue the writers of one database file take turns in. SQLite lets one
// writer at a time into a file and makes the others sleep in its busy handler,
// waking now and then to try again: under many writers most of the wait is
// sleep after the file is free, and who comes next is luck. Every connection
// of the process to the file queues here instead, before its transaction (or
// its write outside one) begins: first come, first served, and the next in
// line is woken the moment the one before it lets go.
//
// A client's statement (SQL a client sent) waits behind every writer of the
// server's own that is waiting (a save, a login's hash made anew): its turn
// is bounded in time (SqlConnection::setWriteTimeLimit), so a save waits at
// most for the one client's write that holds the turn; while one of the
// server's own waits, that write gives the turn up at half its time
// (ownWriterWaits).
//
// A writer that waits longer than its time-out leaves the queue refused. A
// long holder (the ledgers' rebuild) may leave a note: from then on writers
// wait at most a short while and are refused with the note's text, rather
// than waiting out the whole time-out behind it; a writer whose time-out comes
// first is refused with the note's text too. A wait also ends as soon as
// its `cancelled` check says so (its session ended, the server stops).
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace sql {

class WriteQueue
{
public:
    enum class Turn { Granted, TimedOut, Noted, Cancelled };
    // Who asks: the server's own writers go before clients' statements.
    enum class Rank { Own, Client };

    // How long a writer waits for its turn (SQLite's busy time-out too).
    static constexpr int TurnTimeoutMs = 10000;
    // What a writer is told when the log's copy into the database holds its
    // turn past its time: the disk is too slow for the saves that come. The
    // server sets it in its language.
    static QString slowDiskText();
    static void setSlowDiskText(const QString &text);

    // Waits for the caller's turn, at most `timeoutMs`. Granted: the caller
    // holds the file's writes until release(). Noted: refused because the
    // holder left a note (*why is its text). `cancelled` (may be empty) is
    // asked under the queue's lock at least every tenth of a second while
    // waiting: Cancelled when it answers true.
    Turn acquire(int timeoutMs, const std::function<bool()> &cancelled, QString *why, Rank rank = Rank::Own);
    // Hands the turn to the first writer waiting, if any.
    void release();

    // Of the holder: the text waiters are refused with after `waitMs`, from
    // when they began waiting or from now, whichever is later; an empty text
    // takes it back, and release() clears it.
    void leaveNote(const QString &text, int waitMs);

    // A keeper of the file's log (WalKeeper) watches it while it lives: the
    // writers then leave the log's copy to it rather than make it after
    // their commits, which on a slow disk would hold their answers.
    void keeperWatches(bool watching);
    bool keeperCopies() const;
    // Of the keeper: the log file and the size past which writers wait for
    // its copy before they take their turn (0: none).
    void setLogLimit(const QString &logFile, qint64 bytes);
    // Of the keeper: the log was copied and truncated; writers waiting for
    // room go on.
    void logCopied();
    // Of a writer, before its turn: waits while the log is past its limit,
    // at most `timeoutMs`; false when the time ran out (or `cancelled` said
    // so, *cancelledNow then true).
    bool waitForLogRoom(int timeoutMs, const std::function<bool()> &cancelled, bool *cancelledNow);

    // The writers waiting now (not the holder).
    int waiting() const;
    // Whether a writer of the server's own waits now; read without the lock
    // (by a statement's progress check, many times a second).
    bool ownWriterWaits() const { return m_ownWaiting.load(std::memory_order_relaxed) > 0; }

    // The queue of the database file `file`: the same one for every caller
    // while any of them keeps it.
    static std::shared_ptr<WriteQueue> forFile(const QString &file);

private:
    using Clock = std::chrono::steady_clock;
    struct Waiter
    {
        std::condition_variable wake;
        bool granted = false;
        Rank rank = Rank::Own;
    };
    Clock::time_point noteDeadline(Clock::time_point began) const;

    mutable std::mutex m_mutex;
    bool m_held = false;
    std::deque<Waiter *> m_waiters;
    std::atomic<int> m_ownWaiting{0};
    QString m_note;
    Clock::time_point m_noteSince;
    std::chrono::milliseconds m_noteWait{0};
    int m_keepers = 0;
    QByteArray m_logFile;
    qint64 m_logLimit = 0;
    std::condition_variable m_logRoom;
};

} // namespace sql
