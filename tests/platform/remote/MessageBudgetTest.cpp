// The budget of large messages: small ones are not counted, a message alone
// always has room, one past the bound gets none until bytes go back, and
// every return wakes those waiting.
#include "platform/remote/MessageBudget.h"

#include <gtest/gtest.h>

#include <vector>

using namespace remote;

TEST(MessageBudget, LargeMessagesShareTheBound)
{
    constexpr qint64 K = 1024;
    constexpr qint64 Large = MessageBudget::LargeMessageBytes;
    struct Case
    {
        const char *what;
        qint64 bound;
        std::vector<qint64> held; // taken first, and kept
        qint64 next;
        bool counted; // the next one has a share
    };
    const Case cases[] = {
        {"small: never counted", 100 * K, {}, Large, false},
        {"small beside a full budget", 100 * K, {100 * K}, 1, false},
        {"alone, under the bound", 200 * K, {}, 100 * K, true},
        {"alone, past the bound", 100 * K, {}, 500 * K, true},
        {"beside others, up to the bound", 300 * K, {100 * K, 100 * K}, 100 * K, true},
        {"beside others, past the bound", 300 * K, {100 * K, 100 * K}, 100 * K + 1, false},
        {"no bound", 0, {500 * K, 500 * K}, 500 * K, true},
    };
    for (const Case &c : cases) {
        const auto budget = std::make_shared<MessageBudget>(c.bound);
        std::vector<std::shared_ptr<MessageBudget::Share>> kept;
        qint64 total = 0;
        for (const qint64 bytes : c.held) {
            kept.push_back(budget->take(bytes));
            ASSERT_TRUE(kept.back()) << c.what;
            total += bytes;
        }
        const std::shared_ptr<MessageBudget::Share> next = budget->take(c.next);
        EXPECT_EQ(bool(next), c.counted) << c.what;
        EXPECT_EQ(budget->held(), total + (c.counted ? c.next : 0)) << c.what;
    }
}

TEST(MessageBudget, ASharesBytesGoBackWithItsLastCopyAndWakeTheWaiting)
{
    const auto budget = std::make_shared<MessageBudget>(300 * 1024);
    int wakes = 0;
    budget->onRoom([&wakes] { ++wakes; });
    std::shared_ptr<MessageBudget::Share> first = budget->take(200 * 1024);
    ASSERT_TRUE(first);
    EXPECT_FALSE(budget->take(200 * 1024)) << "no room beside the first";
    EXPECT_EQ(budget->held(), 200 * 1024) << "a refused take holds nothing";
    std::shared_ptr<MessageBudget::Share> copy = first; // the message and its call
    first.reset();
    EXPECT_EQ(wakes, 0);
    EXPECT_EQ(budget->held(), 200 * 1024);
    copy.reset();
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(budget->held(), 0);
    EXPECT_TRUE(budget->take(200 * 1024)) << "room again";
}

// One user's messages hold at most his share: his first always passes it,
// another user's message finds the room he leaves, and his bytes go back
// to his share as his messages end.
TEST(MessageBudget, AUsersMessagesHoldHisShareAtMost)
{
    constexpr qint64 K = 1024;
    struct Case
    {
        const char *what;
        qint64 bound, userBound;
        std::vector<std::pair<qint64, qint64>> held; // (user, bytes) taken first, and kept
        qint64 user, next;
        bool counted;
    };
    const Case cases[] = {
        {"his second past his share", 1000 * K, 300 * K, {{7, 200 * K}}, 7, 200 * K, false},
        {"his second within his share", 1000 * K, 300 * K, {{7, 100 * K}}, 7, 200 * K, true},
        {"his first past his share alone", 1000 * K, 300 * K, {}, 7, 500 * K, true},
        {"his first past his share beside another's", 1000 * K, 300 * K, {{8, 100 * K}}, 7, 500 * K, true},
        {"another's beside his full share", 1000 * K, 300 * K, {{7, 300 * K}}, 8, 300 * K, true},
        {"another's past the whole", 500 * K, 300 * K, {{7, 300 * K}}, 8, 300 * K, false},
        {"no user: no share", 1000 * K, 100 * K, {{0, 200 * K}}, 0, 200 * K, true},
        {"no share bound", 1000 * K, 0, {{7, 400 * K}}, 7, 400 * K, true},
    };
    for (const Case &c : cases) {
        const auto budget = std::make_shared<MessageBudget>(c.bound, c.userBound);
        std::vector<std::shared_ptr<MessageBudget::Share>> kept;
        for (const auto &[user, bytes] : c.held) {
            kept.push_back(budget->take(bytes, user));
            ASSERT_TRUE(kept.back()) << c.what;
        }
        const qint64 before = budget->heldBy(c.user);
        const std::shared_ptr<MessageBudget::Share> next = budget->take(c.next, c.user);
        EXPECT_EQ(bool(next), c.counted) << c.what;
        if (c.user != 0) {
            EXPECT_EQ(budget->heldBy(c.user), before + (c.counted ? c.next : 0)) << c.what;
        }
        kept.clear();
        if (c.user != 0) {
            EXPECT_EQ(budget->heldBy(c.user), c.counted ? c.next : 0) << c.what << ": the others' went back";
        }
    }
}
