// Large buffers kept for reuse: taken again only once no other copy is
// left, within the pool's limits, and let go once unused.
#include "platform/base/BufferPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype KiB = 1024;
using namespace std::chrono_literals;

// In order: the smallest and the largest buffer kept, the bytes held in all, and how long a buffer
// may lie unused. The tests choose their sizes around these numbers.
BufferPool::Limits limits()
{
    return {256 * KiB, 4096 * KiB, 8192 * KiB, 1s};
}

QByteArray filled(qsizetype bytes, char c = 'x')
{
    return QByteArray(bytes, c);
}

} // namespace

TEST(BufferPool, ABufferIsTakenAgainOnlyOnceNoOtherCopyIsLeft)
{
    BufferPool pool(limits());
    EXPECT_TRUE(pool.take(300 * KiB).isNull()) << "nothing kept yet";

    QByteArray sent = filled(512 * KiB);
    // The address identifies the storage, so the test can tell a reused buffer from a new one of
    // the same size.
    const char *storage = sent.constData();
    pool.keep(sent);
    EXPECT_EQ(pool.heldBytes(), sent.capacity());
    EXPECT_TRUE(pool.take(300 * KiB).isNull()) << "the answer is still being sent";

    // Dropping this copy leaves the pool's as the last one, which frees the buffer for the next
    // take.
    sent = QByteArray();
    QByteArray again = pool.take(300 * KiB);
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again.constData(), storage);
    // A taken buffer has size 0 but keeps its capacity, so the caller must resize it before
    // writing.
    EXPECT_TRUE(again.isEmpty());
    EXPECT_GE(again.capacity(), 300 * KiB);
    EXPECT_EQ(pool.heldBytes(), 0);
    EXPECT_TRUE(pool.take(300 * KiB).isNull()) << "taken once only";

    // Growing it within its room keeps its storage.
    again.resize(400 * KiB);
    EXPECT_EQ(again.constData(), storage);
}

TEST(BufferPool, TheSmallestFreeBufferLargeEnoughIsTaken)
{
    BufferPool pool(limits());
    {
        // The inner block ends these copies; while they lived, the pool could not hand the buffers
        // out.
        const QByteArray large = filled(2048 * KiB), middle = filled(1024 * KiB), small = filled(300 * KiB);
        for (const QByteArray *b : {&large, &middle, &small})
            pool.keep(*b);
    }
    EXPECT_TRUE(pool.take(3000 * KiB).isNull()) << "none large enough";
    // For 700 KiB the 300 is too small, and 1024 is chosen before 2048. The result is not kept
    // again, so the next take of the same size has to fall back on the 2048.
    EXPECT_GE(pool.take(700 * KiB).capacity(), 1024 * KiB);
    const QByteArray next = pool.take(700 * KiB);
    EXPECT_GE(next.capacity(), 2048 * KiB) << "the middle one was taken before";
    EXPECT_LT(pool.take(200 * KiB).capacity(), 1024 * KiB);
}

TEST(BufferPool, OnlyBuffersWithinTheLimitsAreKept)
{
    struct Case
    {
        const char *what;
        QByteArray buffer;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"below the smallest kept", filled(100 * KiB), false},
        {"above the largest kept", filled(5000 * KiB), false},
        {"not its own storage", QByteArray::fromRawData("outside", 7), false},
        {"within", filled(1000 * KiB), true},
    };
    // Each case gets a new pool, so the held bytes can come from its buffer alone.
    for (const Case &c : cases) {
        BufferPool pool(limits());
        pool.keep(c.buffer);
        EXPECT_EQ(pool.heldBytes() > 0, c.kept) << c.what;
    }
}

TEST(BufferPool, TheOldestMakeWayPastTheHeldLimitAndAKeptBufferCountsOnce)
{
    BufferPool pool(limits()); // 8 MiB held at most
    // The times are passed to keep, so the order of age is fixed without any waiting.
    const auto start = BufferPool::Clock::now();
    const QByteArray first = filled(3000 * KiB, 'a'), second = filled(3000 * KiB, 'b'), third = filled(3000 * KiB, 'c');
    pool.keep(first, start);
    pool.keep(second, start + 1ms);
    // Keeping the same buffer again adds nothing: about 6000 KiB are held, not 9000.
    pool.keep(second, start + 2ms);
    EXPECT_EQ(pool.heldBytes(), first.capacity() + second.capacity());
    // Three buffers would come to about 9000 KiB, past the 8192 allowed, so the oldest goes and
    // about 6000 remain.
    pool.keep(third, start + 3ms);
    EXPECT_EQ(pool.heldBytes(), second.capacity() + third.capacity()) << "the first made way";
}

TEST(BufferPool, ABufferUnusedForItsTimeIsLetGo)
{
    BufferPool pool(limits()); // let go after a second unused
    const auto start = BufferPool::Clock::now();
    pool.keep(filled(300 * KiB), start);
    pool.keep(filled(600 * KiB), start + 800ms);
    // The result tells whether anything is still held. At 999 ms the first buffer is just short of
    // its second and both stay; at 1000 ms it goes, while the other has been unused for only 200
    // ms.
    EXPECT_TRUE(pool.releaseUnused(start + 999ms));
    EXPECT_GT(pool.heldBytes(), 600 * KiB);
    EXPECT_TRUE(pool.releaseUnused(start + 1000ms));
    EXPECT_GE(pool.take(100 * KiB).capacity(), 600 * KiB) << "the older one went";
    pool.keep(filled(300 * KiB), start);
    EXPECT_FALSE(pool.releaseUnused(start + 2s));
    EXPECT_EQ(pool.heldBytes(), 0);
}

TEST(BufferPool, ThreadsTakingAndKeepingNeverShareABuffer)
{
    BufferPool pool(limits());
    constexpr int Threads = 8, Rounds = 2000;
    std::atomic<int> shared{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread writes its own letter, so a foreign letter in its buffer means that two
            // threads had the same storage.
            const char mark = char('a' + t);
            for (int i = 0; i < Rounds; ++i) {
                // The pool may have nothing to give; the resize then allocates a new buffer, and
                // the round goes on the same way.
                QByteArray b = pool.take(300 * KiB);
                b.resize(300 * KiB);
                std::memset(b.data(), mark, size_t(b.size()));
                // Yielding between the write and the count gives other threads a chance to write
                // into the buffer if it were shared.
                std::this_thread::yield();
                if (b.count(mark) != b.size())
                    ++shared;
                // b is still a copy at this point; the buffer becomes free when b ends with the
                // round.
                pool.keep(b);
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(shared.load(), 0);
    EXPECT_LE(pool.heldBytes(), limits().heldBytes);
}
