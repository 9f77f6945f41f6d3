// The claim a company invoice's day is already claimed in, by real days,
// each claim read with the adjustment it was written under.
#include "domain/billing/ClaimedDays.h"

#include "domain/dates/RealDays.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace billing;

namespace {

long long day(int y, int m, int d)
{
    return QDate(y, m, d).toJulianDay();
}

} // namespace

TEST(ClaimedDays, ADayIsClaimedInTheClaimOfItsContractWhosePeriodHoldsIt)
{
    // Contract 3: claim 1 of 1-15 November 2026 in Gregorian; claim 2 of
    // 28 Jumada II to 1 Rajab 1448 under the adjustment -1 (9 to 11
    // December). Contract 4: claim 3 of all December.
    const QList<ClaimPeriod> claims = {
        {1, 3, 20261120, 20261101, 20261115, 0},
        {2, 3, 14480705, 14480628, 14480701, -1},
        {3, 4, 20270105, 20261201, 20261231, 0},
    };
    struct Case
    {
        long long day;
        int contract;
        int claim;
    };
    const Case cases[] = {
        {day(2026, 11, 1), 3, 1},  {day(2026, 11, 15), 3, 1},
        {day(2026, 11, 16), 3, 0}, {day(2026, 12, 8), 3, 0},
        {day(2026, 12, 9), 3, 2},  {day(2026, 12, 11), 3, 2},
        {day(2026, 12, 12), 3, 0}, {day(2026, 12, 12), 4, 3},
        {day(2026, 11, 10), 4, 0}, {0, 3, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClaimHoldingDay(c.day, c.contract, claims), c.claim) << c.day << " " << c.contract;
    // The day a Hijri invoice names under its own adjustment: 2 Rajab under 1
    // is 10 December, inside claim 2; 2 Rajab under -1 is 12 December.
    EXPECT_EQ(ClaimHoldingDay(days::RealDay(14480702, 1), 3, claims), 2);
    EXPECT_EQ(ClaimHoldingDay(days::RealDay(14480702, -1), 3, claims), 0);
}
