// Reservation expiry: the server's method over its own clock.
#include "client/core/ReservationExpiry.h"

#include "client/core/DataModule.h"
#include "client/core/MethodAdminClient.h"
#include "client/core/RemoteCallError.h"

void ExpireReservations()
{
    if (!DM || !DM->MethodAdminClient())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    DM->MethodAdminClient()->CheckReservations();
}
