// The client's call of the server class TEClaimService: the claim of one
// company invoice, built by the server from its stored rows, staged in one
// transaction. Answers the service's EClaimStageAnswer; a call that does not
// come back (no connection, a request the server could not read) raises
// RemoteCallError.
#pragma once

#include "domain/billing/EClaim.h"

namespace EClaimCalls {

billing::EClaimStageAnswer StageClaim(int billId);

} // namespace EClaimCalls
