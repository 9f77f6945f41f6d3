// Large buffers kept for the next answer that needs one. A buffer of a
// megabyte mapped afresh for each answer (the server maps large buffers
// apart, ProcessHeap) pays a page fault for every 4 KiB of it as it is
// written, about as long again as writing it; one already written once does
// not. A buffer is kept once handed on (to be sent, say) and is taken again
// only when no other copy of it is left; one unused for a while is let go,
// so an idle server holds none of them.
#pragma once

#include <QByteArray>

#include <chrono>
#include <mutex>
#include <vector>

class BufferPool
{
public:
    using Clock = std::chrono::steady_clock;

    struct Limits
    {
        qsizetype fromBytes; // smaller buffers are not kept
        qsizetype mostBytes; // nor larger ones
        qint64 heldBytes; // what all kept buffers may hold together
        Clock::duration unused; // a buffer unused this long is let go
    };

    explicit BufferPool(Limits limits) : m_limits(limits) {}
    BufferPool(const BufferPool &) = delete;
    BufferPool &operator=(const BufferPool &) = delete;

    // An empty buffer with room for `bytes`, taken out of the pool; a null
    // one when no kept buffer is free and large enough.
    QByteArray take(qsizetype bytes);
    // Keeps `buffer`'s storage, to be taken once every other copy of it is
    // gone; the oldest kept buffers make way past the held limit. A copy
    // still held is shared with the pool: writing to it copies it first.
    // Whether the pool holds it now (a buffer outside the limits it does not).
    bool keep(const QByteArray &buffer, Clock::time_point now = Clock::now());
    // Lets go of the buffers kept and unused since `unused` before `now`;
    // whether any is still kept.
    bool releaseUnused(Clock::time_point now = Clock::now());
    qint64 heldBytes() const;

private:
    struct Kept
    {
        QByteArray buffer;
        Clock::time_point since;
    };

    const Limits m_limits;
    mutable std::mutex m_mutex;
    std::vector<Kept> m_kept; // oldest first
    qint64 m_held = 0;
};
