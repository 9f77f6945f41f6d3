// The server's heap gives memory back: a buffer from the fixed size up is
// mapped apart however large a buffer was freed before it, and the free
// pages a pool thread's arena keeps between its chunks go back to the
// system once asked, and once the thread ends idle. The C library's own
// allocator only: under the sanitizers, whose allocator is their own, there
// is nothing to see.
#include "platform/base/ProcessHeap.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Keeps the compiler from leaving out a buffer nothing reads.
void keep(void *p)
{
    asm volatile("" : : "r"(p) : "memory");
}

void *filled(size_t bytes)
{
    void *p = std::malloc(bytes);
    std::memset(p, 1, bytes);
    keep(p);
    return p;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

constexpr size_t Chunk = 64 * 1024; // below the threshold: in the arena
constexpr int Chunks = 1024;
constexpr qint64 Allocated = qint64(Chunk) * Chunks; // 64 MiB

// A call's work on a pool's thread: many chunks, all freed but one from the
// arena's top, which keeps the top from shrinking by itself; answers that one.
void *freeAllButTheTop()
{
    std::vector<void *> chunks;
    chunks.reserve(Chunks);
    for (int i = 0; i < Chunks; ++i)
        chunks.push_back(filled(Chunk));
    void *pin = filled(Chunk); // from the top: no free chunk is that large yet
    for (void *c : chunks)
        std::free(c);
    return pin;
}

// The resident size once it is within a quarter of the chunks of `start`,
// or after 30 s.
qint64 residentOnceGivenBack(qint64 start)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    qint64 now = 0;
    while ((now = residentBytes()) - start > Allocated / 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return now;
}

bool skipped()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

} // namespace

TEST(ProcessHeap, ABufferFromTheFixedSizeUpIsMappedApartWhateverWasFreedBefore)
{
    if (skipped())
        GTEST_SKIP() << "the sanitizers' allocator";
    // A large free chunk that earlier tests of this program left in the arena
    // would serve the buffer without a mapping, so the check runs in a process
    // of its own: the "threadsafe" style starts this test alone again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ProcessHeap::Configure();
            // Freeing a mapped 8 MiB buffer would raise the library's own threshold to 8 MiB.
            std::free(filled(8 * 1024 * 1024));
            const size_t mappedBefore = mallinfo2().hblkhd;
            void *p = filled(ProcessHeap::MappedFromBytes);
            const bool mapped = mallinfo2().hblkhd >= mappedBefore + ProcessHeap::MappedFromBytes;
            std::free(p);
            const bool unmapped = mallinfo2().hblkhd == mappedBefore;
            if (!mapped)
                std::fputs("the buffer came from the arena, not a mapping\n", stderr);
            if (!unmapped)
                std::fputs("the mapping was kept after the buffer was freed\n", stderr);
            std::_Exit(mapped && unmapped ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ProcessHeap, TheFreePagesOfAThreadsArenaGoBackOnceAsked)
{
    if (skipped())
        GTEST_SKIP() << "the sanitizers' allocator";
    ProcessHeap::Configure();
    // A trim another call asked for may come meanwhile and give the pages
    // back: then again.
    const auto call = [] {
        void *pin = nullptr;
        std::thread([&pin] { pin = freeAllButTheTop(); }).join();
        return pin;
    };
    std::vector<void *> pins;
    qint64 start = 0, freed = 0;
    for (int attempt = 0; attempt < 3 && freed - start <= Allocated / 2; ++attempt) {
        start = residentBytes();
        pins.push_back(call());
        freed = residentBytes();
    }
    ASSERT_GT(freed - start, Allocated / 2) << "the library kept the freed pages";

    ProcessHeap::GiveBackFree();
    const qint64 now = residentOnceGivenBack(start);
    EXPECT_LE(now - start, Allocated / 4) << "resident " << start / 1024 << " KiB at the start, " << freed / 1024
                                          << " once freed, " << now / 1024 << " after the trim";
    for (void *pin : pins)
        std::free(pin);
}

TEST(ProcessHeap, WhatAThreadFreedGoesBackWhenItEndsIdle)
{
    if (skipped())
        GTEST_SKIP() << "the sanitizers' allocator";
    ProcessHeap::Configure();
    // As a pool's thread whose calls asked for no trim: its arena keeps the
    // freed chunks below the one pinned at its top, until it ends idle.
    void *pin = nullptr;
    const qint64 start = residentBytes();
    qint64 freed = 0;
    std::thread([&] {
        ProcessHeap::GiveBackAtIdleThreadEnd(); // an earlier task's end
        pin = freeAllButTheTop();
        freed = residentBytes();
        ProcessHeap::GiveBackAtIdleThreadEnd(); // the last task's end
        std::this_thread::sleep_for(ProcessHeap::IdleBeforeEnd + std::chrono::milliseconds(100));
    }).join();
    ASSERT_GT(freed - start, Allocated / 2) << "the library kept no freed pages";

    const qint64 now = residentOnceGivenBack(start);
    EXPECT_LE(now - start, Allocated / 4) << "resident " << start / 1024 << " KiB at the start, " << freed / 1024
                                          << " once freed, " << now / 1024 << " after the thread's end";
    std::free(pin);
}

TEST(ProcessHeap, AKeptBufferServesTheNextLargeOneAndIsLetGoOnceUnused)
{
    QByteArray answer(ProcessHeap::MappedFromBytes, 'a');
    const char *storage = answer.constData();
    ProcessHeap::KeepForReuse(answer);
    answer = QByteArray();
    QByteArray next = ProcessHeap::TakeKeptBuffer(ProcessHeap::MappedFromBytes);
    EXPECT_EQ(next.constData(), storage);

    ProcessHeap::KeepForReuse(next);
    next = QByteArray();
    EXPECT_GE(ProcessHeap::KeptBufferBytes(), ProcessHeap::MappedFromBytes);
    const auto deadline = std::chrono::steady_clock::now() + 4 * ProcessHeap::KeptUnused;
    while (ProcessHeap::KeptBufferBytes() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ProcessHeap::KeptBufferBytes(), 0) << "the unused buffer was kept on";
}
