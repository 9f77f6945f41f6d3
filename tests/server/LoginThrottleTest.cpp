// The wait before a login grows with the failures of its user name (names
// compared without case) and a success forgets them.
#include "server/LoginThrottle.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginThrottle, WaitGrowsWithFailuresOfOneNameAndEndsWithASuccess)
{
    LoginThrottle throttle;
    const std::pair<int, int> afterFailures[] = {{0, 0}, {1, 250}, {2, 500}, {3, 1000}, {5, 4000}, {12, 4000}};
    int failures = 0;
    for (const auto &[count, delay] : afterFailures) {
        for (; failures < count; ++failures)
            throttle.failed(failures % 2 ? QStringLiteral("Richard") : QStringLiteral(" RICHARD"));
        EXPECT_EQ(throttle.delayMs(QStringLiteral("richard")), delay) << count << " failures";
    }
    EXPECT_EQ(throttle.delayMs(QStringLiteral("Mendez")), 0) << "other names are not slowed";
    throttle.succeeded(QStringLiteral("Richard"));
    EXPECT_EQ(throttle.delayMs(QStringLiteral("Richard")), 0);
}

} // namespace
