// TCompanyClaimService's calls over the data module's connection.
#include "client/diagnostics/CompanyClaimCalls.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"

using namespace billing;

namespace CompanyClaimCalls {

namespace {

ClaimAnswer call(const char *method, const QVariant &argument)
{
    // DM is tested first because Conn() is called through it; without a connection the caller gets
    // the same exception type as for a failed call.
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    const remote::CallResult r =
        proxy::invoke(*DM->Conn(), QStringLiteral("TCompanyClaimService.") + QLatin1String(method), {argument});
    return ClaimAnswerFromJson(r.result.toString());
}

} // namespace

ClaimAnswer SaveClaim(const ClaimSaveRequest &request)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    // Does not go through call(): a plain invoke repeated after a lost answer could create a
    // second claim, which the request id prevents. The connection test is therefore repeated here.
    return ClaimAnswerFromJson(proxy::invokeSaveOnce(*DM->Conn(), QStringLiteral("TCompanyClaimService.SaveClaim"),
                                                     {ClaimSaveRequestToJson(request)})
                                   .result.toString());
}

ClaimAnswer DeleteClaim(int claimId)
{
    // The claim number is the call's single argument, wrapped into a QVariant on the way.
    return call("DeleteClaim", claimId);
}

} // namespace CompanyClaimCalls
