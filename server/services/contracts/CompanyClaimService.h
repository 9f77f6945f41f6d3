// TCompanyClaimService: the session class of the company claims' saves. A
// claim asks the company behind one contract to pay for the company
// invoices of a past period, and stamps its number on them (Bills_a.Claim_id).
//
// SaveClaim checks the period (domain/billing/ClaimPeriodCheck.h) against
// the contract and the contract's other claims, stores the claim under the
// adjustment in force (iAdjust; a saved claim's dates that come back as
// stored are written again to name the same days), releases the invoices of
// days the period no longer covers and stamps the contract's non-voided
// invoices of the period (those of the day another claim ended on taken
// over from it), all by the real days the dates name in either calendar; DeleteClaim releases every invoice
// of the contract stamped with the claim, voided ones included, and deletes
// it. Each runs in one transaction: a failure leaves no claim and no stamp
// changed. A new claim needs the Add right of Company_Claim, a saved one
// Edit, a delete Delete. Each answers a ClaimAnswer as JSON text
// (domain/billing/ClaimRequests.h); a failure is also logged as
// "<method>:<reason>". Published for logged-in sessions only.
#pragma once

#include "server/core/SaveRequests.h"

#include "domain/billing/ClaimRequests.h"
#include "platform/remote/ServerClass.h"

namespace remote {
class ServerClassRegistry;
}
namespace sql {
class SqlConnection;
}

class TCompanyClaimService : public remote::ServerClass
{
public:
    static void Publish(remote::ServerClassRegistry &registry);

    // SaveClaim takes the JSON of a ClaimSaveRequest, with a "requestId" (a
    // UUID text) when the client sends one: the claim is then saved once and
    // the same request sent again gets the first answer (SaveRequests);
    // DeleteClaim the claim's number.
    void SaveClaim(remote::Call &call);
    void DeleteClaim(remote::Call &call);
};

// The claim writes themselves on a connection, without the rights check;
// the save under a request id when `key` holds one.
billing::ClaimAnswer SaveCompanyClaim(sql::SqlConnection &connection, const billing::ClaimSaveRequest &request,
                                      const std::optional<SaveRequestKey> &key = std::nullopt);
billing::ClaimAnswer DeleteCompanyClaim(sql::SqlConnection &connection, int claimId);
