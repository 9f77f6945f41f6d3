#include "ProcessHeap.h"

#include "BufferPool.h"

#include <chrono>
#include <condition_variable>
#include <malloc.h>
#include <mutex>
#include <thread>

namespace ProcessHeap {

namespace {

BufferPool &keptBuffers()
{
    // Never destroyed: the trimmer's thread uses it as long as the process lives.
    static BufferPool *const pool =
        new BufferPool({MappedFromBytes, KeptBufferMostBytes, KeptBuffersMostBytes, KeptUnused});
    return *pool;
}

// The thread that trims, once asked and a moment has passed: what the
// asking call still held (its request, its answer on their way out) is gone
// by then, whatever order its parts were freed in. While buffers are kept
// for reuse it looks at them each second too, and lets go of the unused.
class Trimmer
{
public:
    void ask()
    {
        {
            std::lock_guard lock(m_mutex);
            m_asked = true;
        }
        m_wake.notify_one();
    }

    void watchKept()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_watching)
                return;
            m_watching = true;
        }
        m_wake.notify_one();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_watching)
                m_wake.wait_for(lock, KeptUnused, [this] { return m_asked; });
            else
                m_wake.wait(lock, [this] { return m_asked || m_watching; });
            const bool trim = m_asked;
            // Asks that come meanwhile are served by this trim.
            if (trim)
                m_wake.wait_for(lock, TrimDelay, [] { return false; });
            m_asked = false;
            lock.unlock();
            keptBuffers().releaseUnused();
            if (trim)
                malloc_trim(0);
            lock.lock();
            // Under the lock: a buffer kept meanwhile, whose watchKept found
            // the watch still on, is seen here.
            m_watching = keptBuffers().heldBytes() > 0;
        }
    }

private:
    static constexpr std::chrono::milliseconds TrimDelay{200};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_watching = false;
};

Trimmer &trimmer()
{
    // Never destroyed: its thread lives as long as the process.
    static Trimmer *const t = [] {
        auto *made = new Trimmer;
        std::thread([made] { made->run(); }).detach();
        return made;
    }();
    return *t;
}

// Asks for a trim as its thread ends, if the thread had been idle a while.
class TrimAtIdleEnd
{
public:
    void idleFromNow() { m_idleSince = std::chrono::steady_clock::now(); }

    ~TrimAtIdleEnd()
    {
        if (std::chrono::steady_clock::now() - m_idleSince >= IdleBeforeEnd)
            GiveBackFree();
    }

private:
    std::chrono::steady_clock::time_point m_idleSince;
};

} // namespace

void Configure()
{
    // A fixed threshold also stops the library from moving it (and the
    // trimming threshold with it) as buffers are freed.
    mallopt(M_MMAP_THRESHOLD, int(MappedFromBytes));
}

void GiveBackFree()
{
    trimmer().ask();
}

void GiveBackAtIdleThreadEnd()
{
    static thread_local TrimAtIdleEnd mark;
    mark.idleFromNow();
}

QByteArray TakeKeptBuffer(qsizetype bytes)
{
    return keptBuffers().take(bytes);
}

void KeepForReuse(const QByteArray &buffer)
{
    // Only a buffer the pool took wakes the watch: most answers are small.
    if (keptBuffers().keep(buffer))
        trimmer().watchKept();
}

qint64 KeptBufferBytes()
{
    return keptBuffers().heldBytes();
}

} // namespace ProcessHeap
