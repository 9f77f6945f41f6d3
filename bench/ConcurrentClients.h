// What the benchmarks of many clients share: each client's work is made
// first (connected, logged in) on a thread of its own, then all of them run
// at once, and only the work is timed.
#pragma once

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace bench {

// One client's work, made before the clock starts and run while it runs.
using Work = std::function<void()>;

// Makes `clients` works with prepare(client) on as many threads, runs them
// all at once and answers the milliseconds from the start until the last
// one ended.
inline qint64 RunConcurrently(int clients, const std::function<Work(int)> &prepare)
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
    timer.start();
    go.count_down();
    for (auto &t : threads)
        t.join();
    return endNs.load() / 1000000;
}

} // namespace bench
