// The money saves of every session on one database file run on one
// connection of the server's own, the file's writer, and the saves that
// arrive while one transaction runs share the next: one turn in the file's
// writers' queue and one commit for all of them.
//
// Why: with a connection of its own per session, each save read its pages
// again (SQLite empties a connection's cache whenever another connection has
// committed), and every save paid its own commit while the others waited in
// line. The writer's cache sees only its own commits, and a commit shared by
// sixteen saves costs about what one costs.
//
// Each save runs in a WriteTransaction of its own inside the shared one,
// with no savepoint: SQLite's copies of the pages a savepoint's work changes
// were a sixth of a save. A save that is refused or fails then rolls the
// whole transaction back. The first save of a transaction holds all there
// is in it: it answers its refusal, and the saves waiting behind it go into
// the next transaction. A later one undoes the saves before it too: all of
// them, itself included, go back to the head of the line and run again in
// the next transaction, carefully: there each save after the first that
// keeps work is a savepoint, and undoes its own work only when refused, as
// in the CarefulAfterUndo transactions after it (a refusal is rare; a user
// whose saves are all refused makes at most one transaction in
// CarefulAfterUndo + 1 run twice). A save must therefore be safe to run
// again after its transaction was undone: it writes nothing but through the
// connection it is given, and what it answers comes from its last run.
// A save is answered only after the commit that holds it: an acknowledged
// save is in the database exactly once. When the shared transaction is
// lost (the commit fails, or a failure SQLite answers by rolling back the
// whole transaction), every save made in it is answered with that failure
// and nothing of them stays.
//
// A save holds the shared transaction briefly at most: one that runs longer
// than the write limit of the session it came from
// (SqlConnection::writeTimeLimit), or whose caller has gone meanwhile, is
// stopped at its next statement and answered with the reason; its own work
// is undone, and the other saves of the transaction are kept (run again
// when it was undone whole).
//
// The thread of the first save that finds no transaction running leads: it
// takes the file's turn, runs the saves waiting (its own first, then those
// that come meanwhile, in the order they came), commits and hands the lead
// to the thread of the next save waiting. The copies of the log into the
// database that its commits leave due are made on a thread of the writer's
// own (the copier): no save's answer waits for one, even on a slow disk.
#pragma once

#include "server/core/WriteTransaction.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sql {
class SqlConnection;
}

class SaveBatches
{
public:
    // A transaction holds at most this many saves: a writer of another kind
    // waiting in the file's queue gets its turn after them.
    static constexpr int MostSaves = 64;
    // The transactions that run carefully after one was undone by a refusal.
    static constexpr int CarefulAfterUndo = 16;

    // The batches of the file `session` is open on, with its statement time
    // limit and stop flag: the same object for every caller while any of
    // them keeps it. nullptr and *error when the writer cannot be opened.
    static std::shared_ptr<SaveBatches> forConnection(const sql::SqlConnection &session, QString *error);

    // Runs `save` on the writer connection, inside the transaction it shares
    // with the saves that wait with it; `save` begins a WriteTransaction of
    // its own, which nests, and may be run more than once (above).
    // Answers "" once the transaction that holds its
    // work has committed (or when it kept nothing of its own), else why its
    // work was not kept. `gone` (may be empty) answers true when nobody
    // waits for the save's answer any more: asked while it waits (at least
    // every tenth of a second, when it then leaves the line) and just before
    // it would run, it is then not run.
    // Called from a task of the server's pool, a save that waits lends its
    // thread's place in the pool to the calls behind it (remote::PoolPlaceLent),
    // for at most MostSaves saves: the saves of more sessions than the pool
    // has threads wait together and share a transaction.
    QString run(const std::function<void(sql::SqlConnection &)> &save, const std::function<bool()> &gone);

    // The transactions committed so far.
    int committed() const;
    // The saves waiting for a transaction now (not those running).
    int waiting() const;

    SaveBatches(const SaveBatches &) = delete;
    SaveBatches &operator=(const SaveBatches &) = delete;
    ~SaveBatches();

    // The refusal of a save stopped by its time limit, in English and Arabic.
    static QString TimeLimitText(int ms);

private:
    struct Save
    {
        const std::function<void(sql::SqlConnection &)> *run = nullptr;
        const std::function<bool()> *gone = nullptr;
        std::condition_variable wake;
        bool lead = false;
        bool done = false;
        QString lost;
    };

    SaveBatches(std::unique_ptr<sql::SqlConnection> writer, std::unique_ptr<sql::SqlConnection> checkpointer);
    // Runs one transaction of the saves waiting, the lock held on entry and exit.
    void lead(std::unique_lock<std::mutex> &lock);
    // Begins the shared transaction, runs the saves waiting in it and commits
    // it, the lock not held on entry and exit; answers why it was lost, and
    // *committed whether it was committed.
    QString runTransaction(std::unique_lock<std::mutex> &lock, std::deque<Save *> &ran, bool *committed);
    // Takes the saves waiting into `shared` one by one; answers why the
    // transaction was lost, "" when it still stands or when its only save
    // rolled it back (*ended).
    QString runWaiting(std::unique_lock<std::mutex> &lock, std::deque<Save *> &ran, WriteTransaction &shared,
                       bool *ended);
    // Puts the saves of a transaction undone back at the head of the line,
    // in their order (the lock held).
    void putBack(std::deque<Save *> &ran);
    void runOne(Save &save);
    // Marks `saves` answered (with `lost` when not kept).
    void answer(std::deque<Save *> &saves, const QString &lost);
    // Hands the lead to the first save waiting, if any (the lock held).
    void passLead();
    // The copier's thread: makes the copies asked for until the writer goes.
    void copyLog();

    int m_saveLimitMs = 0; // 0: none
    std::unique_ptr<sql::SqlConnection> m_writer;
    std::unique_ptr<sql::SqlConnection> m_checkpointer; // copies the log into the database beside the writer
    mutable std::mutex m_mutex;
    std::deque<Save *> m_waiting;
    bool m_leading = false;
    int m_committed = 0;
    int m_lent = 0; // saves waiting that lent their thread's place in the pool
    // The copier's work, under m_mutex: a copy on the writer, which holds the
    // lead until it is made; a copy beside the transactions, on the
    // checkpointer; whether a copy runs.
    bool m_longCopyDue = false;
    bool m_besideCopyDue = false;
    bool m_copying = false;
    bool m_closing = false;
    std::condition_variable m_copyWake;
    std::thread m_copier;
    // What the last committed transaction kept, and the writer's mark of
    // other connections' commits it was read under (used by the lead alone).
    WriteTransaction::Kept m_kept;
    qint64 m_keptMark = -1;
    // Transactions still to run carefully (used by the lead alone).
    int m_carefulLeft = 0;
};
