// TEClaimService's call over the data module's connection.
#include "client/diagnostics/EClaimCalls.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"

#include <QJsonDocument>

namespace EClaimCalls {

// Wraps the bill number in a compact JSON request, sends it over the data module's connection and
// turns the JSON reply back into the service's answer; without a data module or connection it
// throws before anything is sent.
billing::EClaimStageAnswer StageClaim(int billId)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    const QString request = QString::fromUtf8(
        QJsonDocument(billing::toJson(billing::EClaimRequest{billId})).toJson(QJsonDocument::Compact));
    const remote::CallResult r =
        proxy::invokeSaveOnce(*DM->Conn(), QStringLiteral("TEClaimService.StageClaim"), {request});
    return billing::EClaimStageAnswerFromJson(r.result.toString());
}

} // namespace EClaimCalls
