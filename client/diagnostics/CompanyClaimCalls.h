// The client's calls of the server class TCompanyClaimService: a claim saved
// with the stamps on its invoices, or deleted with their release, each one
// transaction on the server. Each answers the service's ClaimAnswer: ok()
// with the claim's number and the invoices it stamps, or the refusal to show
// (ClaimAnswerText). A call that does not come back raises RemoteCallError;
// a claim save goes under a request id and is sent once more, under the same
// id, when its answer is lost, so it is never made twice.
#pragma once

#include "domain/billing/ClaimRequests.h"

namespace CompanyClaimCalls {

billing::ClaimAnswer SaveClaim(const billing::ClaimSaveRequest &request);
billing::ClaimAnswer DeleteClaim(int claimId);

} // namespace CompanyClaimCalls
