// The places of the logins' password checks: a login without failures takes
// the next free place before every login with failures waiting, those with
// failures run on half the places at most, and when as many of them wait as
// there are places the next is refused at once.
#include "server/PasswordChecks.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Waits (bounded) until `done` answers true.
bool eventually(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000)
            return false;
        QThread::msleep(1);
    }
    return true;
}

TEST(PasswordChecksTest, ALoginWithoutFailuresGoesBeforeEveryLoginWithFailures)
{
    PasswordChecks checks(4);
    // Two suspects hold the half of the places they may have.
    auto first = std::make_unique<PasswordChecks::Turn>(checks, true);
    auto second = std::make_unique<PasswordChecks::Turn>(checks, true);
    ASSERT_TRUE(first->taken() && second->taken());
    // A third waits though places are free; a clean login does not.
    std::atomic<bool> thirdIn{false};
    std::thread third([&] {
        PasswordChecks::Turn t(checks, true);
        thirdIn = t.taken();
    });
    ASSERT_TRUE(eventually([&] { return checks.suspectsWaiting() == 1; }));
    {
        QElapsedTimer t;
        t.start();
        PasswordChecks::Turn clean(checks, false);
        EXPECT_TRUE(clean.taken());
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_EQ(checks.running(), 3);
    }
    EXPECT_FALSE(thirdIn.load());
    first.reset(); // a suspect's place frees: the waiting one takes it
    third.join();
    EXPECT_TRUE(thirdIn.load());
    second.reset();
    EXPECT_EQ(checks.running(), 0);
}

TEST(PasswordChecksTest, CleanLoginsWaitingGoFirstWhenAPlaceFrees)
{
    PasswordChecks checks(2);
    auto holder = std::make_unique<PasswordChecks::Turn>(checks, false);
    auto other = std::make_unique<PasswordChecks::Turn>(checks, false);
    std::mutex orderMutex;
    std::vector<char> order;
    std::vector<std::thread> threads;
    const auto wait = [&](bool suspect, char name) {
        threads.emplace_back([&, suspect, name] {
            PasswordChecks::Turn t(checks, suspect);
            std::lock_guard lock(orderMutex);
            order.push_back(name);
        });
    };
    wait(true, 's');
    ASSERT_TRUE(eventually([&] { return checks.suspectsWaiting() == 1; }));
    wait(false, 'c');
    QThread::msleep(50); // the clean login waits too
    holder.reset();
    other.reset();
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(order, (std::vector<char>{'c', 's'}));
}

TEST(PasswordChecksTest, TooManyLoginsWithFailuresWaitingAreRefusedAtOnce)
{
    PasswordChecks checks(2);
    auto running = std::make_unique<PasswordChecks::Turn>(checks, true); // the one suspect place
    std::vector<std::thread> waiting;
    for (int i = 0; i < 2; ++i)
        waiting.emplace_back([&] { PasswordChecks::Turn t(checks, true); });
    ASSERT_TRUE(eventually([&] { return checks.suspectsWaiting() == 2; }));
    QElapsedTimer t;
    t.start();
    const PasswordChecks::Turn refused(checks, true);
    EXPECT_FALSE(refused.taken());
    EXPECT_LT(t.elapsed(), 1000);
    running.reset();
    for (auto &w : waiting)
        w.join();
    EXPECT_EQ(checks.running(), 0);
}

} // namespace
