// The places of the calls that run a client's SQL: a few users filling
// theirs leave places for another user and for the administrator, a call
// past a cap waits and runs when a place frees (the user running fewest
// first), and only a call that waits past its time is refused, with the
// texts of the caps. The waits' ends are fired by hand here, so that no
// test depends on time.
#include "platform/remote/CallAdmission.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using remote::CallAdmission;

namespace {

// The waits' ends the admission asked for, fired when the test says.
struct Clock
{
    std::vector<std::function<void()>> due;
    CallAdmission::Scheduler scheduler()
    {
        return [this](int, std::function<void()> f) { due.push_back(std::move(f)); };
    }
    void endWaits()
    {
        std::vector<std::function<void()>> now;
        now.swap(due);
        for (auto &f : now)
            f();
    }
};

// One call asked for: its ticket once decided.
struct Asked
{
    bool decided = false;
    CallAdmission::Ticket ticket;
};

class Calls
{
public:
    Calls(CallAdmission::Limits limits, Clock &clock)
        : admission(std::make_shared<CallAdmission>(limits, clock.scheduler()))
    {}
    // Asks a place for a call of `user`; the answer lands in the returned slot.
    std::shared_ptr<Asked> ask(qint64 user, bool administrator = false)
    {
        auto asked = std::make_shared<Asked>();
        admission->request({user, administrator}, [asked](CallAdmission::Ticket t) {
            asked->decided = true;
            asked->ticket = std::move(t);
        });
        all.push_back(asked);
        return asked;
    }
    static bool runs(const std::shared_ptr<Asked> &a) { return a->decided && a->ticket.admitted(); }
    static bool waits(const std::shared_ptr<Asked> &a) { return !a->decided; }

    std::shared_ptr<CallAdmission> admission;
    std::vector<std::shared_ptr<Asked>> all;
};

// Four users each asking for more than their places share the ten shared
// places (two or three each) and wait for the rest; other users' first
// calls take the four places kept for a user with none running, and the
// administrator the two kept for him; past them, the next waits, and when a
// place frees the user running none goes first.
TEST(CallAdmissionTest, FourUsersFillingTheirPlacesLeaveRoomForOthersAndTheAdministrator)
{
    Clock clock;
    Calls calls(CallAdmission::Limits{}, clock);
    std::vector<std::shared_ptr<Asked>> hogs;
    for (int round = 0; round < 5; ++round)
        for (qint64 hog = 1; hog <= 4; ++hog)
            hogs.push_back(calls.ask(hog));
    EXPECT_EQ(calls.admission->running(), 10);
    for (qint64 hog = 1; hog <= 4; ++hog) {
        EXPECT_GE(calls.admission->running(hog), 2) << hog;
        EXPECT_LE(calls.admission->running(hog), 3) << hog << ": no more than his share of ten among four";
    }
    EXPECT_EQ(calls.admission->waiting(), 10);

    const struct
    {
        qint64 user;
        bool administrator;
        bool runs;
    } steps[] = {
        {10, false, true}, // a clerk's first call: a place kept for users with none running
        {10, false, false}, // his second: the shared places are taken
        {11, false, true}, // three other clerks' first calls: the other kept places
        {12, false, true},  {13, false, true}, {14, false, false}, // a fifth clerk's: none kept left
        {99, true, true}, // the administrator: a place kept for him
        {99, true, true}, // and the second
        {99, true, false}, // all sixteen run
    };
    std::vector<std::shared_ptr<Asked>> asked;
    for (const auto &s : steps) {
        asked.push_back(calls.ask(s.user, s.administrator));
        EXPECT_EQ(Calls::runs(asked.back()), s.runs) << "step " << asked.size();
        EXPECT_EQ(Calls::waits(asked.back()), !s.runs) << "step " << asked.size();
    }
    EXPECT_EQ(calls.admission->running(), 16);

    // A hog's call ends: the fifth clerk, who runs none, goes before the
    // hogs, the first clerk and the administrator, who waited longer.
    hogs.front()->ticket = CallAdmission::Ticket();
    EXPECT_TRUE(Calls::runs(asked[5]));
    EXPECT_TRUE(Calls::waits(asked[1]) && Calls::waits(asked[8]));
    EXPECT_EQ(calls.admission->running(), 16);
}

// A call past its user's cap or past the total waits, and runs as soon as a
// place frees for it: the waiting call of the user running fewest first,
// then the one waiting longest; no user takes more than his share of the
// shared places while another waits.
TEST(CallAdmissionTest, AWaitingCallRunsWhenAPlaceFreesTheUserRunningFewestFirst)
{
    Clock clock;
    CallAdmission::Limits limits;
    limits.perUser = 4;
    limits.total = 4;
    limits.keptForAdmin = 0;
    limits.keptForIdle = 0;
    Calls calls(limits, clock);
    std::vector<std::shared_ptr<Asked>> a;
    for (int i = 0; i < 4; ++i)
        a.push_back(calls.ask(1));
    for (const auto &c : a)
        ASSERT_TRUE(Calls::runs(c)) << "alone, a user may take his four";
    const auto fifthOfA = calls.ask(1); // past his cap
    const auto b = calls.ask(2); // past the total
    const auto c = calls.ask(3);
    EXPECT_TRUE(Calls::waits(fifthOfA) && Calls::waits(b) && Calls::waits(c));

    a[0]->ticket = CallAdmission::Ticket(); // B (none running) before A's fifth, which waited longer
    EXPECT_TRUE(Calls::runs(b));
    EXPECT_TRUE(Calls::waits(c) && Calls::waits(fifthOfA));
    a[1]->ticket = CallAdmission::Ticket(); // then C
    EXPECT_TRUE(Calls::runs(c));
    b->ticket = CallAdmission::Ticket(); // A runs two, C one: two users share the four places, two each
    EXPECT_TRUE(Calls::waits(fifthOfA));
    EXPECT_EQ(calls.admission->running(), 3);
    a[2]->ticket = CallAdmission::Ticket(); // A runs one, below his share: his fifth runs
    EXPECT_TRUE(Calls::runs(fifthOfA));
    EXPECT_EQ(calls.admission->running(1), 2);
    EXPECT_EQ(clock.due.size(), 3u);
    clock.endWaits(); // the waits of calls admitted meanwhile end with nothing to do
    EXPECT_TRUE(Calls::runs(fifthOfA) && Calls::runs(c));
}

// Only a call that waits past its time is refused, with the text of the cap
// that held it; a place freeing later does not run it. With no wait at all,
// a call past a cap is refused at once.
TEST(CallAdmissionTest, ACallWaitingPastItsTimeIsRefusedWithItsCapsText)
{
    for (const int waitMs : {5000, 0}) {
        SCOPED_TRACE(waitMs);
        Clock clock;
        CallAdmission::Limits limits;
        limits.perUser = 2;
        limits.total = 3;
        limits.keptForAdmin = 0;
        limits.keptForIdle = 0;
        limits.waitMs = waitMs;
        Calls calls(limits, clock);
        const auto a1 = calls.ask(1), a2 = calls.ask(1), b1 = calls.ask(2);
        ASSERT_TRUE(Calls::runs(a1) && Calls::runs(a2) && Calls::runs(b1));
        const auto pastUser = calls.ask(1);
        const auto pastTotal = calls.ask(3);
        EXPECT_EQ(Calls::waits(pastUser), waitMs > 0);
        EXPECT_EQ(Calls::waits(pastTotal), waitMs > 0);
        EXPECT_EQ(clock.due.size(), waitMs > 0 ? 2u : 0u);
        clock.endWaits();
        for (const auto &[asked, text] : {std::pair{pastUser, CallAdmission::UserRefusal(2)},
                                          std::pair{pastTotal, CallAdmission::TotalRefusal(3)}}) {
            ASSERT_TRUE(asked->decided);
            EXPECT_FALSE(asked->ticket.admitted());
            EXPECT_EQ(asked->ticket.refusal(), text);
        }
        EXPECT_TRUE(CallAdmission::UserRefusal(2).contains(QStringLiteral("عبارات"))) << "the Arabic twin";
        a1->ticket = CallAdmission::Ticket();
        EXPECT_FALSE(pastUser->ticket.admitted()) << "refused stays refused";
        EXPECT_EQ(calls.admission->running(), 2);
        EXPECT_EQ(calls.admission->waiting(), 0);
    }
}

} // namespace
