// TEClaimService's call over the data module's connection.
#include "client/diagnostics/EClaimCalls.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"

namespace EClaimCalls {

billing::EClaimStageAnswer StageClaim(const billing::EClaim &claim)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    const remote::CallResult r =
        proxy::invoke(*DM->Conn(), QStringLiteral("TEClaimService.StageClaim"), {billing::EClaimToJson(claim)});
    return billing::EClaimStageAnswerFromJson(r.result.toString());
}

} // namespace EClaimCalls
