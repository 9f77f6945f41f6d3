// The memory of calls: a claim takes its bytes piece by piece from one
// budget, each user's claims together at most his share; a take past a
// bound holds nothing and says which bound; everything comes back with the
// claim; the current thread's claim is the scope's.
#include "platform/base/CallMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr qint64 MiB = CallMemory::MiB;

// Puts the process's bounds back after each test.
class CallMemoryTest : public ::testing::Test
{
protected:
    // The limits belong to the process, not to a test object. This runs after a failed assertion
    // too, so small bounds do not reach the next test.
    void TearDown() override { CallMemory::setLimits(CallMemory::DefaultTotalBytes, CallMemory::DefaultUserBytes); }
};

TEST_F(CallMemoryTest, TakesPastABoundHoldNothingAndSayWhichBound)
{
    // TooLarge means the claim could not fit even alone, User that it fails together with the
    // user's other claims, and Total that the claims of all users leave too little room.
    enum class Refused { No, TooLarge, User, Total };
    struct Take
    {
        qint64 user, bytes;
    };
    struct Case
    {
        const char *what;
        qint64 total, perUser;
        std::vector<Take> before; // each on a claim of its own, kept
        Take next;
        Refused refused;
    };
    // A bound of 0 means no bound. In the case past the whole, user 3 asks for 20 MiB, well within
    // his 50, but 50 + 40 + 20 is 110 MiB against a total of 100.
    const Case cases[] = {
        {"within both", 100 * MiB, 50 * MiB, {{1, 20 * MiB}, {2, 20 * MiB}}, {1, 30 * MiB}, Refused::No},
        {"alone past the user's share", 100 * MiB, 50 * MiB, {}, {1, 51 * MiB}, Refused::TooLarge},
        {"alone past the whole, no share", 40 * MiB, 0, {}, {1, 41 * MiB}, Refused::TooLarge},
        {"the user's claims past his share", 100 * MiB, 50 * MiB, {{1, 30 * MiB}}, {1, 30 * MiB}, Refused::User},
        {"another user beside a full share", 100 * MiB, 50 * MiB, {{1, 50 * MiB}}, {2, 50 * MiB}, Refused::No},
        {"every user's past the whole",
         100 * MiB,
         50 * MiB,
         {{1, 50 * MiB}, {2, 40 * MiB}},
         {3, 20 * MiB},
         Refused::Total},
        {"no bounds", 0, 0, {{1, 500 * MiB}}, {1, 500 * MiB}, Refused::No},
    };
    for (const Case &c : cases) {
        CallMemory::setLimits(c.total, c.perUser);
        // The earlier claims must live until the end of the pass, since a claim gives its bytes
        // back when it ends. Holding them by pointer lets the vector grow without moving them.
        std::vector<std::unique_ptr<CallMemory::Claim>> kept;
        qint64 held = 0;
        for (const Take &t : c.before) {
            kept.push_back(std::make_unique<CallMemory::Claim>(t.user));
            QString why;
            ASSERT_TRUE(kept.back()->take(t.bytes, &why)) << c.what << ": " << why.toStdString();
            held += t.bytes;
        }
        ASSERT_EQ(CallMemory::held(), held) << c.what;
        // Read before the new claim takes anything, so that the difference afterwards is that
        // claim's alone.
        const qint64 userBefore = CallMemory::heldBy(c.next.user);
        CallMemory::Claim next(c.next.user);
        QString why;
        const bool taken = next.take(c.next.bytes, &why);
        EXPECT_EQ(taken, c.refused == Refused::No) << c.what;
        // The text for a claim too large names the bound it met: the user's share if there is one,
        // otherwise the total.
        const QString expected = c.refused == Refused::TooLarge
                                     ? CallMemory::TooLargeText(c.perUser > 0 ? c.perUser : c.total)
                                 : c.refused == Refused::User  ? CallMemory::UserFullText()
                                 : c.refused == Refused::Total ? CallMemory::FullText()
                                                               : QString();
        EXPECT_EQ(why, expected) << c.what;
        // A refused take adds nothing, not even the part that would have fitted.
        EXPECT_EQ(next.bytes(), taken ? c.next.bytes : 0) << c.what;
        EXPECT_EQ(CallMemory::heldBy(c.next.user), userBefore + next.bytes()) << c.what;
        EXPECT_EQ(CallMemory::held(), held + next.bytes()) << c.what;
    }
    EXPECT_EQ(CallMemory::held(), 0) << "every claim gave its bytes back";
}

TEST_F(CallMemoryTest, AClaimsPiecesAddUpAndComeBackWithIt)
{
    CallMemory::setLimits(100 * MiB, 30 * MiB);
    {
        CallMemory::Claim claim(4);
        QString why;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(claim.take(10 * MiB, &why)) << i;
        EXPECT_EQ(CallMemory::heldBy(4), 30 * MiB);
        // The claim already holds its full 30 MiB, so a single byte more is refused. The reason is
        // TooLarge, because the claim passes the share by itself.
        EXPECT_FALSE(claim.take(1, &why)) << "its pieces count together against the share";
        EXPECT_EQ(why, CallMemory::TooLargeText(30 * MiB));
        // This claim asks for just one byte, so the reason is now User: the share is used up by
        // the other claim.
        CallMemory::Claim other(4);
        EXPECT_FALSE(other.take(1, &why)) << "and the user's other calls count with it";
        EXPECT_EQ(why, CallMemory::UserFullText());
    }
    EXPECT_EQ(CallMemory::heldBy(4), 0);
    EXPECT_EQ(CallMemory::held(), 0);
}

TEST_F(CallMemoryTest, TheThreadsScopeNamesItsClaim)
{
    CallMemory::setLimits(100 * MiB, 50 * MiB);
    QString why;
    // With no scope on the thread the take succeeds, although 500 MiB is past both bounds, and the
    // held bytes stay at 0.
    EXPECT_TRUE(CallMemory::take(500 * MiB, &why)) << "outside any call nothing is counted";
    EXPECT_EQ(CallMemory::held(), 0);
    // The claims are declared outside the scopes, so their bytes can still be read after the
    // scopes end.
    CallMemory::Claim outer(1), inner(2);
    {
        const CallMemory::Scope a(&outer);
        EXPECT_TRUE(CallMemory::take(10 * MiB, &why));
        {
            const CallMemory::Scope b(&inner);
            EXPECT_TRUE(CallMemory::take(5 * MiB, &why));
            // Another thread has no scope of its own.
            std::thread([&] { EXPECT_TRUE(CallMemory::take(500 * MiB, &why)); }).join();
        }
        // The end of the inner scope puts the outer claim back. 10 + 41 is 51 MiB, one past the
        // share of 50; the inner 5 belong to user 2 and do not count here.
        EXPECT_FALSE(CallMemory::take(41 * MiB, &why)) << "the outer claim again, past its share";
    }
    // The end of a scope gives no bytes back, and the refused 41 MiB left no trace.
    EXPECT_EQ(outer.bytes(), 10 * MiB);
    EXPECT_EQ(inner.bytes(), 5 * MiB);
}

} // namespace
