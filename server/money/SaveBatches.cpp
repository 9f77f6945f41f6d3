// The file's writer and the transactions its saves share.
#include "server/money/SaveBatches.h"

#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/WriteQueue.h"
#include "server/core/WriteTransaction.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <QScopeGuard>

namespace {

// The pages a transaction of many saves reads and writes stay in the
// writer's cache: the indexes of a million invoices' tables.
constexpr int WriterCacheKiB = 32 * 1024;
// A log this long (about 8 MiB of 4 KiB pages) is copied into the database
// before the next transaction begins, so that it starts over.
constexpr int LongLogFrames = 2000;

QString endedText()
{
    return QStringLiteral("The session ended before its save began");
}

} // namespace

std::shared_ptr<SaveBatches> SaveBatches::forConnection(const sql::SqlConnection &session, QString *error)
{
    if (session.fileName().isEmpty()) {
        *error = QStringLiteral("The session has no database open");
        return nullptr;
    }
    // A server stopped and another started on the same file in one process
    // do not share a writer: each stops its own.
    using Key = std::pair<QString, const void *>;
    static std::mutex mutex;
    static std::map<Key, std::weak_ptr<SaveBatches>> open;
    const Key key{session.fileName(), session.stopFlag().get()};
    const std::lock_guard<std::mutex> lock(mutex);
    for (auto it = open.begin(); it != open.end();)
        it = it->second.expired() ? open.erase(it) : std::next(it);
    if (const auto found = open.find(key); found != open.end())
        return found->second.lock();
    std::unique_ptr<sql::SqlConnection> writer = sql::SqlConnection::open(session.fileName(), error);
    if (!writer)
        return nullptr;
    writer->setStatementTimeLimit(session.statementTimeLimit());
    writer->setStopFlag(session.stopFlag());
    writer->leaveCheckpointsToOwner(true);
    if (!writer->tuneForWriting(WriterCacheKiB, error))
        return nullptr;
    // The tables as the dialect sees them, read now rather than inside the
    // first transaction, where every save waiting would wait for it too.
    writer->catalog();
    std::unique_ptr<sql::SqlConnection> checkpointer = sql::SqlConnection::open(session.fileName(), error);
    if (!checkpointer)
        return nullptr;
    std::shared_ptr<SaveBatches> batches(new SaveBatches(std::move(writer), std::move(checkpointer)));
    batches->m_saveLimitMs = session.writeTimeLimit();
    open.emplace(key, batches);
    return batches;
}

SaveBatches::SaveBatches(std::unique_ptr<sql::SqlConnection> writer, std::unique_ptr<sql::SqlConnection> checkpointer)
    : m_writer(std::move(writer)), m_checkpointer(std::move(checkpointer))
{
    m_copier = std::thread([this] { copyLog(); });
}

SaveBatches::~SaveBatches()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_copyWake.notify_all();
    m_copier.join();
}

void SaveBatches::copyLog()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_copyWake.wait(lock, [this] { return m_closing || m_longCopyDue || m_besideCopyDue; });
        if (m_longCopyDue) {
            // The lead is held meanwhile: no transaction runs on the writer.
            m_copying = true;
            lock.unlock();
            m_writer->checkpointLog();
            lock.lock();
            m_copying = false;
            m_longCopyDue = false;
            passLead();
        } else if (m_besideCopyDue) {
            m_besideCopyDue = false;
            m_copying = true;
            lock.unlock();
            m_checkpointer->checkpointLog();
            lock.lock();
            m_copying = false;
        } else {
            return; // closing, nothing due
        }
    }
}

QString SaveBatches::run(const std::function<void(sql::SqlConnection &)> &save, const std::function<bool()> &gone)
{
    Save s;
    s.run = &save;
    s.gone = &gone;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_waiting.push_back(&s);
    if (!m_leading) {
        m_leading = true;
        s.lead = true;
    }
    // A save waits for its transaction no longer than a writer waits for its
    // turn: on a disk too slow for the saves that come (the transactions
    // before, the log's copy between them), it is refused rather than kept
    // waiting without end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(sql::WriteQueue::TurnTimeoutMs);
    // A save that waits lends its thread's place in the server's pool to
    // the calls behind it (saves of other sessions among them, which then
    // share its transaction), up to a transaction's worth of saves.
    std::optional<remote::PoolPlaceLent> lent;
    if (!s.lead && m_lent < MostSaves) {
        ++m_lent;
        lock.unlock();
        lent.emplace();
        lock.lock();
    }
    const auto takePlaceBack = qScopeGuard([&] {
        if (!lent)
            return;
        --m_lent;
        lock.unlock();
        lent.reset();
    });
    while (!s.done) {
        if (s.lead) {
            s.lead = false;
            lead(lock);
        } else if (s.wake.wait_for(lock, std::chrono::milliseconds(100)) == std::cv_status::timeout) {
            const bool ended = gone && gone();
            const bool late = std::chrono::steady_clock::now() >= deadline;
            const auto waiting = std::find(m_waiting.begin(), m_waiting.end(), &s);
            // Nobody keeps a place in line for a workstation that has gone;
            // a save not yet taken into a transaction leaves at its time.
            if ((ended || late) && waiting != m_waiting.end() && !s.lead) {
                m_waiting.erase(waiting);
                return ended ? endedText() : sql::WriteQueue::slowDiskText();
            }
        }
    }
    return s.lost;
}

void SaveBatches::lead(std::unique_lock<std::mutex> &lock)
{
    std::deque<Save *> ran;
    lock.unlock();
    bool committed = false;
    const QString lost = runTransaction(lock, ran, &committed);
    const bool due = m_writer->takeDueCheckpoint();
    const bool logIsLong = m_writer->logFrames() >= LongLogFrames;
    lock.lock();
    if (committed)
        ++m_committed;
    answer(ran, lost);
    if (due && logIsLong) {
        // A copy made beside a steady stream of transactions never reaches
        // the log's end, and the log only starts over when a transaction
        // begins after a copy that did: once it is long, the copier makes
        // the copy on the writer, the saves answered and the next
        // transaction not yet begun (it holds the lead until then). A copy
        // still running beside (from a transaction before) would make this
        // one give way, and the log would not start over: the copier makes
        // one copy at a time.
        m_longCopyDue = true;
        m_copyWake.notify_all();
        return;
    }
    passLead();
    if (due && !m_copying && !m_longCopyDue) {
        // Syncs both files: beside the next transaction. One due while
        // another runs leaves the copy to it.
        m_besideCopyDue = true;
        m_copyWake.notify_all();
    }
}

QString SaveBatches::runTransaction(std::unique_lock<std::mutex> &lock, std::deque<Save *> &ran, bool *committed)
{
    WriteTransaction shared(*m_writer, WriteTransaction::Scope::Enclosing);
    // What the transaction before kept (the settings) holds while no other
    // connection has committed since: the saves write none of it.
    const qint64 mark = shared.ok() ? m_writer->othersCommitMark() : -1;
    if (mark >= 0 && mark == m_keptMark)
        shared.keep(std::move(m_kept));
    m_kept.clear();
    m_keptMark = -1;
    lock.lock();
    if (!shared.ok()) {
        // Refused its turn (the queue's time-out, a rebuild's note, the
        // server stopping): so is every save waiting for it.
        ran.swap(m_waiting);
        lock.unlock();
        return shared.beginError();
    }
    bool ended = false;
    QString lost = runWaiting(lock, ran, shared, &ended);
    lock.unlock();
    if (ended)
        return {}; // nothing to commit: the saves waiting go into the next transaction
    if (lost.isEmpty() && !shared.commit(&lost) && lost.isEmpty())
        lost = QStringLiteral("The saves could not be committed");
    if (lost.isEmpty()) {
        *committed = true;
        m_kept = shared.takeKept();
        m_keptMark = mark;
    }
    return lost; // the scope's end rolls back what was not committed
}

QString SaveBatches::runWaiting(std::unique_lock<std::mutex> &lock, std::deque<Save *> &ran, WriteTransaction &shared,
                                bool *ended)
{
    const bool careful = m_carefulLeft > 0;
    if (careful)
        --m_carefulLeft;
    while (!m_waiting.empty() && int(ran.size()) < MostSaves) {
        Save *s = m_waiting.front();
        m_waiting.pop_front();
        ran.push_back(s);
        lock.unlock();
        // While no save has kept work in the transaction, the next one holds
        // all of it: its rollback may roll the whole transaction back.
        shared.beginNextWithoutSavepoint(!careful || !shared.innerCommitted());
        runOne(*s);
        shared.beginNextWithoutSavepoint(false);
        const bool stands = m_writer->inTransaction();
        lock.lock();
        if (!stands && shared.endedInside()) {
            *ended = true;
            if (!careful && ran.size() > 1) {
                // The saves before it were undone with it: all of them run
                // again, each in a savepoint, the refused one deciding anew
                // on what the others wrote.
                putBack(ran);
                m_carefulLeft = CarefulAfterUndo;
            }
            // Else the save was refused or failed, and answers so itself.
            return {};
        }
        if (!stands)
            return QStringLiteral("The save was not kept: a failure of the database ended the transaction it "
                                  "shared with other saves. Save it again.");
    }
    return {};
}

void SaveBatches::putBack(std::deque<Save *> &ran)
{
    for (auto s = ran.rbegin(); s != ran.rend(); ++s) {
        (*s)->lost.clear();
        m_waiting.push_front(*s);
    }
    ran.clear();
}

void SaveBatches::runOne(Save &save)
{
    if (*save.gone && (*save.gone)()) {
        save.lost = endedText();
        return;
    }
    // Past its time, or once its caller has gone, the save's next statement
    // fails: its own savepoint is undone, the shared transaction stands.
    const auto started = std::chrono::steady_clock::now();
    const int limitMs = m_saveLimitMs;
    const std::function<bool()> &gone = *save.gone;
    m_writer->setStatementCheck([started, limitMs, &gone]() -> QString {
        if (gone && gone())
            return QStringLiteral("The session ended during its save: the save was stopped and nothing of it was "
                                  "kept");
        if (limitMs > 0 && std::chrono::steady_clock::now() - started > std::chrono::milliseconds(limitMs))
            return TimeLimitText(limitMs);
        return QString();
    });
    try {
        (*save.run)(*m_writer);
    } catch (...) {
        // Its own transaction, rolled back on the way out, kept nothing.
        save.lost = QStringLiteral("The save failed");
    }
    m_writer->setStatementCheck({});
}

QString SaveBatches::TimeLimitText(int ms)
{
    return QStringLiteral("The save ran longer than the server allows one save to hold the database's writes (%1 "
                          "seconds) and was stopped: nothing of it was kept | استغرق الحفظ أطول مما يسمح به الخادم "
                          "لحفظ واحد (%1 ثانية) فأوقف: لم يحفظ منه شيء")
        .arg(ms / 1000.0);
}

void SaveBatches::answer(std::deque<Save *> &saves, const QString &lost)
{
    for (Save *s : saves) {
        if (!lost.isEmpty() && s->lost.isEmpty())
            s->lost = lost;
        s->done = true;
        s->wake.notify_one();
    }
}

void SaveBatches::passLead()
{
    if (m_waiting.empty()) {
        m_leading = false;
    } else {
        m_waiting.front()->lead = true;
        m_waiting.front()->wake.notify_one();
    }
}

int SaveBatches::committed() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_committed;
}

int SaveBatches::waiting() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_waiting.size());
}
