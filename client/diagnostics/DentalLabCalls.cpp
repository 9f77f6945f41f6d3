// TDentalLabService's calls over the data module's connection.
#include "client/diagnostics/DentalLabCalls.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"

using namespace diagnostics;

namespace {

DiagnosticsAnswer call(const char *method, const QVariantList &params)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    const remote::CallResult r =
        proxy::invoke(*DM->Conn(), QStringLiteral("TDentalLabService.") + QLatin1String(method), params);
    return DiagnosticsAnswerFromJson(r.result.toString());
}

} // namespace

namespace DentalLabCalls {

DiagnosticsAnswer SaveTransaction(const DentalLabTransaction &transaction)
{
    return call("SaveTransaction", {DentalLabTransactionToJson(transaction)});
}

DiagnosticsAnswer DeleteTransaction(int transId) { return call("DeleteTransaction", {transId}); }

} // namespace DentalLabCalls
