// TReservationService's calls over the data module's connection.
#include "client/billing/ReservationCalls.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"

namespace ReservationCalls {

namespace {

// Sends reservation requests to the server and turns the JSON replies into ReservationAnswer
// values. Delete goes through this helper, while Save makes its own call; both throw
// RemoteCallError before sending when there is no connection.
ReservationAnswer call(const char *method, const QString &argument)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    const remote::CallResult r =
        proxy::invoke(*DM->Conn(), QStringLiteral("TReservationService.") + QLatin1String(method), {argument});
    return ReservationAnswerFromJson(r.result.toString());
}

} // namespace

ReservationAnswer Save(const ReservationSaveRequest &request)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    // Saving uses invokeSaveOnce instead of the plain invoke in call(), so it must not be folded
    // into that helper.
    return ReservationAnswerFromJson(
        proxy::invokeSaveOnce(*DM->Conn(), QStringLiteral("TReservationService.SaveReservation"), {ToJson(request)})
            .result.toString());
}

ReservationAnswer Delete(const ReservationRow &row)
{
    return call("DeleteReservation", ReservationRowToJson(row));
}

} // namespace ReservationCalls
