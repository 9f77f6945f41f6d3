// TEClaimService: the session class that stages e-claims for the outside
// e-claims clearing service, which takes them from the staging tables
// (wsl_invoices, wsl_service_details, wsl_claim_diagnosis, wsl_geninfo,
// wsl_claim_illness); nothing is read back from it.
//
// StageClaim takes the number of one company invoice (an EClaimRequest as
// JSON) and builds its claim from the stored invoice, its lines, the patient
// and the contract (domain/billing/EClaimBuilder.h on the rows the navigator
// lists, dated the server's today), whatever else a client sends; the claim
// is written in one transaction with every value bound as it is typed: a claim whose
// invoice was not staged yet is written whole (invoice, service lines,
// diagnoses, general information, one illness row) or not at all; one whose
// invoice was staged before gets only the service lines it lacks; one
// staged whole before writes nothing. The invoice must be a company invoice
// not voided with a company share. Sending needs the Add right of
// Waseel_Navigator. Answers an
// EClaimStageAnswer as JSON; a failure is also logged as
// "StageClaim:<reason>".
#pragma once

#include "domain/billing/EClaim.h"
#include "platform/remote/ServerClass.h"

namespace remote {
class ServerClassRegistry;
}
namespace sql {
class SqlConnection;
}

class TEClaimService : public remote::ServerClass
{
public:
    static void Publish(remote::ServerClassRegistry &registry);

    // Takes the JSON of an EClaimRequest.
    void StageClaim(remote::Call &call);
};

// The claim of invoice `billId` built and staged on a connection, without
// the rights check.
billing::EClaimStageAnswer StageEClaim(sql::SqlConnection &connection, int billId);
