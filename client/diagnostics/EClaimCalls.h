// The client's call of the server class TEClaimService: one e-claim staged
// in one transaction on the server. Answers the service's
// EClaimStageAnswer; a call that does not come back (no connection, a claim
// the server could not read) raises RemoteCallError.
#pragma once

#include "domain/billing/EClaim.h"

namespace EClaimCalls {

billing::EClaimStageAnswer StageClaim(const billing::EClaim &claim);

} // namespace EClaimCalls
