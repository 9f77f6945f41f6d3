// The wait before a login grows with the failures of its user name from its
// address (names counted as the database matches them) and a success
// forgets them; failures from one address hold no login from another; the
// logins from failing addresses share one budget of checks; the table of
// names stays bounded; a name is known where it logged in.
#include "server/security/LoginThrottle.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString here = QStringLiteral("10.0.0.5");
const QString there = QStringLiteral("10.0.0.9");

// Builds the address and name pair that begin, failed, succeeded and abandoned take. The name is
// read as UTF-8, with its case and spaces left as given, so the throttle itself has to match the
// spellings.
LoginThrottle::Check from(const QString &address, const char *name)
{
    return {address, QString::fromUtf8(name)};
}

TEST(LoginThrottle, WaitGrowsWithFailuresOfOneNameFromOneAddressAndEndsWithASuccess)
{
    LoginThrottle throttle;
    // Pairs of failures so far and expected wait in milliseconds. The wait doubles from 250 and
    // stops at 4000, which the fifth failure reaches and the twelfth does not exceed. Counts must
    // ascend, since the loop below only adds failures.
    const std::pair<int, int> afterFailures[] = {{0, 0}, {1, 250}, {2, 500}, {3, 1000}, {5, 4000}, {12, 4000}};
    int failures = 0;
    for (const auto &[count, delay] : afterFailures) {
        // Tops the count up rather than starting over: the row for 5 adds two failures to the 3
        // already there. The spellings alternate, so a count kept per spelling would fall short of
        // the expected wait.
        for (; failures < count; ++failures)
            throttle.failed(from(here, failures % 2 ? "Richard" : " RICHARD"));
        EXPECT_EQ(throttle.delayMs(here, QStringLiteral("richard")), delay) << count << " failures";
    }
    EXPECT_EQ(throttle.delayMs(here, QStringLiteral("Mendez")), 0) << "other names are not slowed";
    EXPECT_EQ(throttle.delayMs(there, QStringLiteral("Richard")), 0) << "nor the name from another address";
    throttle.succeeded(from(here, "Richard"));
    EXPECT_EQ(throttle.delayMs(here, QStringLiteral("Richard")), 0);
}

TEST(LoginThrottle, NamesTheCollationMatchesShareOneCount)
{
    // The first five differ by case, a trailing space, a tatweel, a fatha and an accent, and must
    // give one key. The last two are the Arabic pair.
    const QString same[] = {QStringLiteral("Clerk"),
                            QStringLiteral("CLERK "),
                            QStringLiteral("Cl\u0640erk"),
                            QStringLiteral("C\u064Elerk"),
                            QStringLiteral("Cl\u00E9rk"),
                            QStringLiteral("\u0623\u062D\u0645\u062F"),
                            QStringLiteral("\u0627\u062D\u0645\u064E\u062F")};
    EXPECT_EQ(LoginThrottle::key(same[0]), LoginThrottle::key(same[1]));
    EXPECT_EQ(LoginThrottle::key(same[0]), LoginThrottle::key(same[2]));
    EXPECT_EQ(LoginThrottle::key(same[0]), LoginThrottle::key(same[3]));
    EXPECT_EQ(LoginThrottle::key(same[0]), LoginThrottle::key(same[4]));
    EXPECT_EQ(LoginThrottle::key(same[5]), LoginThrottle::key(same[6])) << "alef with hamza, a fatha";
    // One more letter still makes another name, so the key does not match too widely.
    EXPECT_NE(LoginThrottle::key(QStringLiteral("Clerk")), LoginThrottle::key(QStringLiteral("Clerks")));
}

TEST(LoginThrottle, ANameWithFailuresIsCheckedOnceAtATimeFromItsAddressOnly)
{
    LoginThrottle throttle;
    // Starts at -1 so that the 0 expected below can only have been written by begin.
    int delay = -1, retry = -1;
    using R = LoginThrottle::Refusal;
    EXPECT_EQ(throttle.begin(from(here, "Clerk"), &delay, &retry), R::None);
    EXPECT_EQ(throttle.begin(from(here, "Clerk"), &delay, &retry), R::None)
        << "without failures, logins of a name run side by side";
    EXPECT_EQ(delay, 0);
    throttle.failed(from(here, "Clerk"));
    throttle.failed(from(here, "Clerk"));

    // This check stays open until the failure reported further down, which is what the refusals in
    // between rest on. Its delay of 500 comes from the two failures above.
    ASSERT_EQ(throttle.begin(from(here, "clerk"), &delay, &retry), R::None);
    EXPECT_EQ(delay, 500);
    EXPECT_EQ(throttle.begin(from(here, "CLERK"), &delay, &retry), R::SameLogin) << "while it is checked";
    EXPECT_GT(retry, 0);
    // The same name from elsewhere: checked at once, without a wait.
    EXPECT_EQ(throttle.begin(from(there, "Clerk"), &delay, &retry), R::None);
    EXPECT_EQ(delay, 0);
    throttle.succeeded(from(there, "Clerk"));
    EXPECT_GT(throttle.refusedForMs(from(here, "Clerk")), 0) << "a success elsewhere forgets nothing here";

    // The first two failures ended checks begun with no delay and left the name free. This one
    // ends a check begun with a delay of 500, and the name stays refused after it.
    throttle.failed(from(here, "Clerk"));
    EXPECT_EQ(throttle.begin(from(here, "Clerk"), &delay, &retry), R::SameLogin) << "while its answer waits";
    EXPECT_GT(throttle.refusedForMs(from(here, "Clerk")), 0);
    EXPECT_EQ(throttle.refusedForMs(from(here, "Mendez")), 0);

    throttle.succeeded(from(here, "Clerk"));
    EXPECT_EQ(throttle.begin(from(here, "Clerk"), &delay, &retry), R::None);
    EXPECT_EQ(delay, 0);
}

TEST(LoginThrottle, LoginsFromFailingAddressesShareOneBudgetAndOthersNeverWait)
{
    LoginThrottle throttle;
    throttle.setBudget(5); // two seconds' worth at once: 10 checks
    // One failure marks the whole address: the names tried below have none of their own, yet their
    // logins from here draw on the budget.
    throttle.failed(from(here, "Guess"));
    int delay = 0, retry = 0;
    using R = LoginThrottle::Refusal;
    int checked = 0;
    // Odd passes come from the failing address, ten in all, which is just the budget. If the ten
    // even passes drew on it too, it would run out halfway. Each pass has its own name, so no
    // refusal can be SameLogin.
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("Name %1").arg(i);
        const LoginThrottle::Refusal r =
            throttle.begin({i % 2 ? here : QStringLiteral("10.0.0.6"), name}, &delay, &retry);
        if (i % 2 == 0) {
            EXPECT_EQ(r, R::None) << "an address without failures is never held by the budget";
            continue;
        }
        if (r == R::None)
            ++checked;
        else
            EXPECT_EQ(r, R::Budget);
    }
    EXPECT_EQ(checked, 10);
    EXPECT_EQ(throttle.begin(from(here, "Name 99"), &delay, &retry), R::Budget);
    EXPECT_GT(retry, 0);
    // Five checks a second is one every 200 ms; the extra one leaves room for rounding up.
    EXPECT_LE(retry, 201);
    // Longer than the 200 ms one check takes to come back.
    QThread::msleep(250);
    EXPECT_EQ(throttle.begin(from(here, "Name 99"), &delay, &retry), R::None) << "the budget fills again";
}

TEST(LoginThrottle, KeepsABoundedTableForgettingTheOldestFailuresFirst)
{
    LoginThrottle throttle;
    for (int i = 0; i <= LoginThrottle::MaxEntries; ++i)
        throttle.failed({QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250), QStringLiteral("guess %1").arg(i)});
    EXPECT_LE(throttle.entriesKept(), LoginThrottle::MaxEntries);
    EXPECT_EQ(throttle.delayMs(QStringLiteral("10.1.0.0"), QStringLiteral("guess 0")), 0) << "the oldest is forgotten";
    const int last = LoginThrottle::MaxEntries;
    EXPECT_EQ(throttle.delayMs(QStringLiteral("10.1.%1.%2").arg(last / 250).arg(last % 250),
                               QStringLiteral("guess %1").arg(last)),
              LoginThrottle::FirstDelayMs);
}

// A name that logged in from an address is known there (its check goes
// first), not from another address nor as another name; a failure since
// makes it a suspect again.
TEST(LoginThrottle, ANameIsKnownFromTheAddressItLoggedInFromUntilItFails)
{
    LoginThrottle throttle;
    // Begins a login just to read how the throttle ranks it, and returns known first, then
    // suspect.
    const auto standing = [&throttle](const QString &address, const char *name) {
        int delay = 0, retry = 0;
        bool suspect = false, known = false;
        EXPECT_EQ(throttle.begin(from(address, name), &delay, &retry, &suspect, &known), LoginThrottle::Refusal::None);
        // Ends the probe as neither success nor failure, so that it does not change the standing
        // the next probe reads or leave a check open for the name.
        throttle.abandoned(from(address, name));
        return std::make_pair(known, suspect);
    };
    EXPECT_EQ(standing(here, "Nurse"), std::make_pair(false, false)) << "never seen: new";
    throttle.succeeded(from(here, "Nurse"));
    EXPECT_EQ(standing(here, "NURSE"), std::make_pair(true, false));
    EXPECT_EQ(standing(there, "Nurse"), std::make_pair(false, false)) << "another address";
    EXPECT_EQ(standing(here, "Doctor"), std::make_pair(false, false)) << "another name";
    throttle.failed(from(here, "Nurse"));
    EXPECT_EQ(standing(here, "Nurse"), std::make_pair(false, true));
}

} // namespace
