// The places of the logins' password checks: a login of a known name and
// address takes the next free place before all others, one without failures
// before every login with failures waiting; new logins keep a place free for
// known ones, those with failures run on half the places at most, and when
// too many of a kind wait the next is refused at once.
#include "server/security/PasswordChecks.h"

#include <gtest/gtest.h>

using Standing = PasswordChecks::Standing;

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
    auto first = std::make_unique<PasswordChecks::Turn>(checks, Standing::Suspect, QStringLiteral("s1"));
    auto second = std::make_unique<PasswordChecks::Turn>(checks, Standing::Suspect, QStringLiteral("s2"));
    ASSERT_TRUE(first->taken() && second->taken());
    // A third waits though places are free; a clean login does not.
    std::atomic<bool> thirdIn{false};
    std::thread third([&] {
        PasswordChecks::Turn t(checks, Standing::Suspect, QStringLiteral("s3"));
        thirdIn = t.taken();
    });
    ASSERT_TRUE(eventually([&] { return checks.suspectsWaiting() == 1; }));
    {
        QElapsedTimer t;
        t.start();
        PasswordChecks::Turn clean(checks, Standing::New, QStringLiteral("c"));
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
    auto holder = std::make_unique<PasswordChecks::Turn>(checks, Standing::Known, QStringLiteral("h"));
    auto other = std::make_unique<PasswordChecks::Turn>(checks, Standing::Known, QStringLiteral("o"));
    std::mutex orderMutex;
    std::vector<char> order;
    std::vector<std::thread> threads;
    const auto wait = [&](Standing standing, char name) {
        threads.emplace_back([&, standing, name] {
            PasswordChecks::Turn t(checks, standing, QString(QLatin1Char(name)));
            std::lock_guard lock(orderMutex);
            order.push_back(name);
        });
    };
    wait(Standing::Suspect, 's');
    ASSERT_TRUE(eventually([&] { return checks.suspectsWaiting() == 1; }));
    wait(Standing::New, 'c');
    ASSERT_TRUE(eventually([&] { return checks.newWaiting() == 1; }));
    holder.reset(); // one place frees: the clean login takes it
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(orderMutex);
        return !order.empty();
    }));
    other.reset();
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(order, (std::vector<char>{'c', 's'}));
}

TEST(PasswordChecksTest, TooManyLoginsWithFailuresWaitingAreRefusedAtOnce)
{
    PasswordChecks checks(2);
    auto running = std::make_unique<PasswordChecks::Turn>(checks, Standing::Suspect,
                                                          QStringLiteral("s")); // the one suspect place
    std::vector<std::thread> waiting;
    for (int i = 0; i < 2; ++i)
        waiting.emplace_back([&, i] { PasswordChecks::Turn t(checks, Standing::Suspect, QString::number(i)); });
    ASSERT_TRUE(eventually([&] { return checks.suspectsWaiting() == 2; }));
    QElapsedTimer t;
    t.start();
    const PasswordChecks::Turn refused(checks, Standing::Suspect, QStringLiteral("late"));
    EXPECT_FALSE(refused.taken());
    EXPECT_LT(t.elapsed(), 1000);
    running.reset();
    for (auto &w : waiting)
        w.join();
    EXPECT_EQ(checks.running(), 0);
}

// New logins (a flood's first guesses from new addresses) keep a place free
// for a known one, which goes before every new login waiting; too many new
// logins waiting, and the next is refused at once.
TEST(PasswordChecksTest, AKnownLoginGoesBeforeNewOnesAndFindsAPlaceKeptForIt)
{
    PasswordChecks checks(3);
    std::vector<std::unique_ptr<PasswordChecks::Turn>> held;
    for (int i = 0; i < 2; ++i)
        held.push_back(std::make_unique<PasswordChecks::Turn>(checks, Standing::New, QStringLiteral("h%1").arg(i)));
    std::vector<std::thread> waiting;
    std::atomic<int> newIn{0};
    for (int i = 0; i < PasswordChecks::MaxNewWaitingPerPlace * 3; ++i)
        waiting.emplace_back([&, i] {
            PasswordChecks::Turn t(checks, Standing::New, QStringLiteral("w%1").arg(i));
            newIn += t.taken() ? 1 : 0;
        });
    ASSERT_TRUE(eventually([&] { return checks.newWaiting() == PasswordChecks::MaxNewWaitingPerPlace * 3; }));
    EXPECT_EQ(checks.running(), 2) << "the third place is kept";
    {
        QElapsedTimer t;
        t.start();
        const PasswordChecks::Turn refused(checks, Standing::New, QStringLiteral("late"));
        EXPECT_FALSE(refused.taken());
        EXPECT_LT(t.elapsed(), 1000);
        const PasswordChecks::Turn known(checks, Standing::Known, QStringLiteral("k"));
        EXPECT_TRUE(known.taken());
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_EQ(checks.running(), 3);
    }
    held.clear();
    for (auto &w : waiting)
        w.join();
    EXPECT_EQ(newIn.load(), PasswordChecks::MaxNewWaitingPerPlace * 3);
    EXPECT_EQ(checks.running(), 0);
}

// Inside a rank the names share the places: one name's flood of logins
// (correct ones from its own workstation, or a flood's first guesses) never
// holds every place of four or more, and when a place frees the login of a
// name running fewer checks goes before the flood's logins waiting longer.
TEST(PasswordChecksTest, OneNamesFloodWaitsBehindTheOtherNamesInItsRank)
{
    for (const Standing rank : {Standing::Known, Standing::New}) {
        SCOPED_TRACE(rank == Standing::Known ? "known" : "new");
        PasswordChecks checks(6);
        const QString flood = QStringLiteral("clerk");
        std::vector<std::unique_ptr<PasswordChecks::Turn>> held;
        for (int i = 0; i < 5; ++i) // five of six places: a known name's most, and every new login's
            held.push_back(std::make_unique<PasswordChecks::Turn>(checks, rank, flood));
        std::mutex orderMutex;
        std::vector<QString> order;
        std::vector<std::unique_ptr<PasswordChecks::Turn>> taken;
        std::vector<std::thread> threads;
        const auto login = [&](const QString &name) {
            threads.emplace_back([&, name] {
                auto t = std::make_unique<PasswordChecks::Turn>(checks, rank, name);
                std::lock_guard lock(orderMutex);
                order.push_back(name);
                taken.push_back(std::move(t)); // held until the test ends
            });
        };
        const auto waitingOfRank = [&] {
            return rank == Standing::Known ? checks.knownWaiting() : checks.newWaiting();
        };
        for (int i = 0; i < 3; ++i)
            login(flood);
        ASSERT_TRUE(eventually([&] { return waitingOfRank() == 3; })) << "the flood waits though a place is free";
        EXPECT_EQ(checks.running(), 5);
        login(QStringLiteral("Admin"));
        if (rank == Standing::Known) // the sixth place is free, and no name held it
            ASSERT_TRUE(eventually([&] { return checks.running(QStringLiteral("Admin")) == 1; }));
        else
            ASSERT_TRUE(eventually([&] { return waitingOfRank() == 4; }));
        held.pop_back(); // a place frees: the flood's logins waited longer, the other name goes first
        ASSERT_TRUE(eventually([&] { return checks.running() == (rank == Standing::Known ? 6 : 5); }));
        {
            std::lock_guard lock(orderMutex);
            ASSERT_FALSE(order.empty());
            EXPECT_EQ(order.front(), QStringLiteral("Admin"));
        }
        EXPECT_EQ(checks.running(QStringLiteral("Admin")), 1);
        held.clear();
        for (auto &t : threads)
            t.join();
        EXPECT_EQ(order.size(), 4u);
        taken.clear();
        EXPECT_EQ(checks.running(), 0);
    }
}

} // namespace
