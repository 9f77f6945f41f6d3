// Whether a company invoice's day is already claimed. A claim (ClaimPeriodCheck.h)
// takes the company invoices of its contract dated in its period, stamping them
// when it is saved; an invoice written later with a date inside a claimed
// period would stay outside that claim, unseen by the company, so a new
// company invoice dated in a period already claimed for its contract is
// refused, and the clinic dates it outside the claim or changes the claim.
// Days are real days (domain/dates/RealDays.h), each claim read with its own
// adjustment.
#pragma once

#include "domain/billing/ClaimPeriodCheck.h"

#include <QList>

namespace billing {

// The number of the claim of `contractId` among `claims` whose period holds
// the real day `day`; 0 when none does (or `day` is 0).
int ClaimHoldingDay(long long day, int contractId, const QList<ClaimPeriod> &claims);

} // namespace billing
