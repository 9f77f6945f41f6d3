// The writers' queue of a database file: turns handed from one writer to the
// next in the order they came.
#include "WriteQueue.h"
#include "PerFile.h"

#include <QFile>
#include <algorithm>
#include <sys/stat.h>

namespace sql {

namespace {

// How often a waiter asks its `cancelled` check when nothing wakes it.
constexpr std::chrono::milliseconds CancelLook{100};

std::mutex textMutex;

QString &slowDiskTextOfProcess()
{
    static QString text = QStringLiteral("The disk of the database is too slow: the saves already made are still "
                                         "being copied into the database, so this one was not made. Save it again "
                                         "in a moment; if this goes on, the database needs a faster disk.");
    return text;
}

} // namespace

QString WriteQueue::slowDiskText()
{
    std::lock_guard lock(textMutex);
    return slowDiskTextOfProcess();
}

void WriteQueue::setSlowDiskText(const QString &text)
{
    std::lock_guard lock(textMutex);
    slowDiskTextOfProcess() = text;
}

WriteQueue::Clock::time_point WriteQueue::noteDeadline(Clock::time_point began) const
{
    if (m_note.isEmpty())
        return Clock::time_point::max();
    return std::max(began, m_noteSince) + m_noteWait;
}

WriteQueue::Turn WriteQueue::acquire(int timeoutMs, const std::function<bool()> &cancelled, QString *why, Rank rank)
{
    std::unique_lock lock(m_mutex);
    if (!m_held) {
        m_held = true;
        return Turn::Granted;
    }
    const Clock::time_point began = Clock::now();
    const Clock::time_point deadline = began + std::chrono::milliseconds(std::max(0, timeoutMs));
    Waiter me;
    me.rank = rank;
    m_waiters.push_back(&me);
    // Counted while it waits, whichever way the wait ends.
    struct OwnWaiting
    {
        std::atomic<int> *count;
        ~OwnWaiting()
        {
            if (count)
                count->fetch_sub(1);
        }
    } ownWaiting{rank == Rank::Own ? &m_ownWaiting : nullptr};
    if (ownWaiting.count)
        ownWaiting.count->fetch_add(1);
    const auto leave = [&](Turn turn) {
        m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &me));
        return turn;
    };
    for (;;) {
        // A turn handed over wins over anything that ended the wait meanwhile.
        if (me.granted)
            return Turn::Granted;
        if (cancelled && cancelled())
            return leave(Turn::Cancelled);
        const Clock::time_point now = Clock::now();
        const Clock::time_point noteEnd = noteDeadline(began);
        if (now >= noteEnd) {
            if (why)
                *why = m_note;
            return leave(Turn::Noted);
        }
        if (now >= deadline) {
            // A note left meanwhile says why better than a time-out does.
            if (!m_note.isEmpty()) {
                if (why)
                    *why = m_note;
                return leave(Turn::Noted);
            }
            return leave(Turn::TimedOut);
        }
        me.wake.wait_until(lock, std::min({deadline, noteEnd, now + CancelLook}));
    }
}

void WriteQueue::release()
{
    std::lock_guard lock(m_mutex);
    m_note.clear();
    if (m_waiters.empty()) {
        m_held = false;
        return;
    }
    // The turn goes straight to the first of the server's own writers in
    // line, else to the first client's statement; neither may be overtaken
    // by one of its own rank.
    auto first = std::find_if(m_waiters.begin(), m_waiters.end(), [](const Waiter *w) { return w->rank == Rank::Own; });
    if (first == m_waiters.end())
        first = m_waiters.begin();
    Waiter *next = *first;
    m_waiters.erase(first);
    next->granted = true;
    // Under the lock: the waiter cannot leave (and its Waiter go) before this.
    next->wake.notify_one();
}

void WriteQueue::leaveNote(const QString &text, int waitMs)
{
    std::lock_guard lock(m_mutex);
    m_note = text;
    m_noteSince = Clock::now();
    m_noteWait = std::chrono::milliseconds(std::max(0, waitMs));
    for (Waiter *w : m_waiters)
        w->wake.notify_one();
}

void WriteQueue::keeperWatches(bool watching)
{
    std::lock_guard lock(m_mutex);
    m_keepers += watching ? 1 : -1;
}

bool WriteQueue::keeperCopies() const
{
    std::lock_guard lock(m_mutex);
    return m_keepers > 0;
}

void WriteQueue::setLogLimit(const QString &logFile, qint64 bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_logFile = QFile::encodeName(logFile);
        m_logLimit = bytes;
    }
    m_logRoom.notify_all();
}

void WriteQueue::logCopied()
{
    m_logRoom.notify_all();
}

bool WriteQueue::waitForLogRoom(int timeoutMs, const std::function<bool()> &cancelled, bool *cancelledNow)
{
    *cancelledNow = false;
    std::unique_lock lock(m_mutex);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        if (m_logLimit <= 0)
            return true;
        struct stat st
        {};
        if (::stat(m_logFile.constData(), &st) != 0 || st.st_size <= m_logLimit)
            return true;
        if (cancelled && cancelled()) {
            *cancelledNow = true;
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        m_logRoom.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(20)));
    }
}

int WriteQueue::waiting() const
{
    std::lock_guard lock(m_mutex);
    return int(m_waiters.size());
}

std::shared_ptr<WriteQueue> WriteQueue::forFile(const QString &file)
{
    static PerFile<WriteQueue> queues;
    return queues.get(file);
}

} // namespace sql
