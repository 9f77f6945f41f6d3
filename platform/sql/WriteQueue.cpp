// The writers' queue of a database file: turns handed from one writer to the
// next in the order they came.
#include "WriteQueue.h"
#include "PerFile.h"

#include <algorithm>

namespace sql {

namespace {

// How often a waiter asks its `cancelled` check when nothing wakes it.
constexpr std::chrono::milliseconds CancelLook{100};

} // namespace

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
        if (now >= deadline)
            return leave(Turn::TimedOut);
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
