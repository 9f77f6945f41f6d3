// The claim a day of a contract is claimed in.
#include "domain/billing/ClaimedDays.h"

#include "domain/dates/RealDays.h"

namespace billing {

int ClaimHoldingDay(long long day, int contractId, const QList<ClaimPeriod> &claims)
{
    if (day == 0)
        return 0;
    for (const ClaimPeriod &c : claims) {
        if (c.contractId != contractId)
            continue;
        const long long from = days::RealDay(c.dateFrom, c.adjust);
        const long long to = days::RealDay(c.dateTo, c.adjust);
        if (from != 0 && to != 0 && from <= day && day <= to)
            return c.claimId;
    }
    return 0;
}

} // namespace billing
