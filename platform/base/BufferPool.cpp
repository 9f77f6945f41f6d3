#include "BufferPool.h"

#include <atomic>

namespace {

// Bytes a buffer can hold from where its data starts.
qsizetype roomOf(const QByteArray &buffer)
{
    return buffer.capacity() - const_cast<QByteArray &>(buffer).data_ptr().freeSpaceAtBegin();
}

// No copy of `buffer` is left but this one. The copies' owners let go of
// them with an ordered count, so what they read before is done once this
// is seen.
bool onlyCopy(const QByteArray &buffer)
{
    if (!buffer.isDetached())
        return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

} // namespace

QByteArray BufferPool::take(qsizetype bytes)
{
    QByteArray taken;
    {
        std::lock_guard lock(m_mutex);
        auto best = m_kept.end();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (roomOf(it->buffer) >= bytes && (best == m_kept.end() || roomOf(it->buffer) < roomOf(best->buffer))
                && onlyCopy(it->buffer))
                best = it;
        }
        if (best == m_kept.end())
            return {};
        m_held -= best->buffer.capacity();
        taken = std::move(best->buffer);
        m_kept.erase(best);
    }
    taken.resize(0);
    return taken;
}

bool BufferPool::keep(const QByteArray &buffer, Clock::time_point now)
{
    const qsizetype bytes = buffer.capacity();
    if (bytes < m_limits.fromBytes || bytes > m_limits.mostBytes || bytes > m_limits.heldBytes)
        return false;
    std::vector<Kept> gone;
    {
        std::lock_guard lock(m_mutex);
        for (Kept &k : m_kept) {
            if (k.buffer.constData() == buffer.constData()) {
                k.since = now;
                return true;
            }
        }
        while (m_held + bytes > m_limits.heldBytes) {
            m_held -= m_kept.front().buffer.capacity();
            gone.push_back(std::move(m_kept.front()));
            m_kept.erase(m_kept.begin());
        }
        m_kept.push_back({buffer, now});
        m_held += bytes;
    }
    // What made way is freed here, out of the lock.
    return true;
}

bool BufferPool::releaseUnused(Clock::time_point now)
{
    std::vector<Kept> gone;
    std::lock_guard lock(m_mutex);
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (now - it->since >= m_limits.unused) {
            m_held -= it->buffer.capacity();
            gone.push_back(std::move(*it));
            it = m_kept.erase(it);
        } else {
            ++it;
        }
    }
    return !m_kept.empty();
}

qint64 BufferPool::heldBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}
