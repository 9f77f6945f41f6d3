// What the benchmarks of many clients share: each client's work is made
// first (connected, logged in) on a thread of its own, then all of them run
// at once, and only the work is timed.
#pragma once

#include <QElapsedTimer>

#include <time.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace bench {

// One client's work, made before the clock starts and run while it runs.
using Work = std::function<void()>;

// The processor time of the whole process so far, in seconds.
inline double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Makes `clients` works with prepare(client) on as many threads, runs them
// all at once and answers the milliseconds from the start until the last
// one ended; *cpuSeconds, when given, the processor time the whole process
// spent from the start until every thread was joined.
inline qint64 RunConcurrently(int clients, const std::function<Work(int)> &prepare, double *cpuSeconds = nullptr)
{
    std::latch ready(clients + 1);
    std::latch go(1);
    std::atomic<qint64> endNs = 0;
    QElapsedTimer timer;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            const Work work = prepare(c);
            ready.arrive_and_wait();
            go.wait();
            work();
            const qint64 ns = timer.nsecsElapsed();
            qint64 seen = endNs.load();
            while (ns > seen && !endNs.compare_exchange_weak(seen, ns)) {
            }
        });
    ready.arrive_and_wait();
    const double cpuStart = ProcessCpuSeconds();
    timer.start();
    go.count_down();
    for (auto &t : threads)
        t.join();
    if (cpuSeconds)
        *cpuSeconds = ProcessCpuSeconds() - cpuStart;
    return endNs.load() / 1000000;
}

} // namespace bench
