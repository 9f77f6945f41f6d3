// The wait before a login grows with the failures of its user name (names
// counted as the database matches them) and a success forgets them; the
// table of names stays bounded.
#include "server/LoginThrottle.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginThrottle, WaitGrowsWithFailuresOfOneNameAndEndsWithASuccess)
{
    LoginThrottle throttle;
    // Each pair is a running total of failures and the wait it must give. One failure costs 250 ms
    // and each further one doubles that, so the fifth gives 250 x 16 = 4000, and twelve still give
    // 4000 because the wait has reached its ceiling.
    const std::pair<int, int> afterFailures[] = {{0, 0}, {1, 250}, {2, 500}, {3, 1000}, {5, 4000}, {12, 4000}};
    int failures = 0;
    for (const auto &[count, delay] : afterFailures) {
        // The counter runs on from one pair to the next, so only the missing failures are added.
        // Even ones use the spelling with a leading space and capitals, odd ones the other, and
        // both must land in the one count read back as richard.
        for (; failures < count; ++failures)
            throttle.failed(failures % 2 ? QStringLiteral("Richard") : QStringLiteral(" RICHARD"));
        EXPECT_EQ(throttle.delayMs(QStringLiteral("richard")), delay) << count << " failures";
    }
    EXPECT_EQ(throttle.delayMs(QStringLiteral("Mendez")), 0) << "other names are not slowed";
    throttle.succeeded(QStringLiteral("Richard"));
    EXPECT_EQ(throttle.delayMs(QStringLiteral("Richard")), 0);
}

TEST(LoginThrottle, NamesTheCollationMatchesShareOneCount)
{
    // The first five are spellings of one Latin name: another case with a trailing space, a
    // tatweel, a fatha and an accented e. The last two are one Arabic name, first with the hamza,
    // then with a plain alef and a fatha.
    const QString same[] = {QStringLiteral("Clerk"), QStringLiteral("CLERK "), QStringLiteral("Cl\u0640erk"),
                            QStringLiteral("C\u064Elerk"), QStringLiteral("Cl\u00E9rk"),
                            QStringLiteral("\u0623\u062D\u0645\u062F"), QStringLiteral("\u0627\u062D\u0645\u064E\u062F")};
    EXPECT_EQ(LoginThrottle::key(same[0]), LoginThrottle::key(same[1]));
    EXPECT_EQ(LoginThrottle::key(same[0]), LoginThrottle::key(same[2]));
    EXPECT_EQ(LoginThrottle::key(same[0]), LoginThrottle::key(same[3]));
    EXPECT_EQ(LoginThrottle::key(same[0]), LoginThrottle::key(same[4]));
    EXPECT_EQ(LoginThrottle::key(same[5]), LoginThrottle::key(same[6])) << "alef with hamza, a fatha";
    EXPECT_NE(LoginThrottle::key(QStringLiteral("Clerk")), LoginThrottle::key(QStringLiteral("Clerks")));
}

TEST(LoginThrottle, ANameWithFailuresIsCheckedOnceAtATime)
{
    LoginThrottle throttle;
    int delay = -1;
    EXPECT_TRUE(throttle.begin(QStringLiteral("Clerk"), &delay));
    EXPECT_TRUE(throttle.begin(QStringLiteral("Clerk"), &delay)) << "without failures, logins of a name run side by side";
    EXPECT_EQ(delay, 0);
    throttle.failed(QStringLiteral("Clerk"));
    throttle.failed(QStringLiteral("Clerk"));

    ASSERT_TRUE(throttle.begin(QStringLiteral("clerk"), &delay));
    EXPECT_EQ(delay, 500);
    EXPECT_FALSE(throttle.begin(QStringLiteral("CLERK"), &delay)) << "while it is checked";
    // This failure ends the check begun above, yet the name stays refused while its wait runs. The
    // success below lifts the refusal at once and brings the delay back to 0.
    throttle.failed(QStringLiteral("Clerk"));
    EXPECT_FALSE(throttle.begin(QStringLiteral("Clerk"), &delay)) << "while its answer waits";
    EXPECT_GT(throttle.refusedForMs(QStringLiteral("Clerk")), 0);
    EXPECT_EQ(throttle.refusedForMs(QStringLiteral("Mendez")), 0);

    throttle.succeeded(QStringLiteral("Clerk"));
    EXPECT_TRUE(throttle.begin(QStringLiteral("Clerk"), &delay));
    EXPECT_EQ(delay, 0);
}

TEST(LoginThrottle, KeepsABoundedTableForgettingTheOldestFailuresFirst)
{
    LoginThrottle throttle;
    // The bound is inclusive, so one name more than MaxNames fails. That surplus pushes guess 0
    // out, while the newest name keeps its first delay.
    for (int i = 0; i <= LoginThrottle::MaxNames; ++i)
        throttle.failed(QStringLiteral("guess %1").arg(i));
    EXPECT_LE(throttle.namesKept(), LoginThrottle::MaxNames);
    EXPECT_EQ(throttle.delayMs(QStringLiteral("guess 0")), 0) << "the oldest is forgotten";
    EXPECT_EQ(throttle.delayMs(QStringLiteral("guess %1").arg(LoginThrottle::MaxNames)), LoginThrottle::FirstDelayMs);
}

} // namespace
