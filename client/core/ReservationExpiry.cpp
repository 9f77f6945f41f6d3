// Reservation expiry over the data-access routines.
#include "client/core/ReservationExpiry.h"

#include "client/core/CommonClient.h"
#include "client/core/SettingsCalendar.h"

void ExpireReservations(int todayIntDate)
{
    const QString past =
        QStringLiteral("(Trans_date < ") + QString::number(todayIntDate) + QStringLiteral(") And (Status_id=1)");
    // Counting, not looking up a patient key: a reservation without a patient
    // (key 0) must not hide the others.
    if (RemoteDCount(QStringLiteral("Reservations"), past) <= 0)
        return;
    RemoteExec(QStringLiteral("Update Reservations Set Status_id=3 Where ") + past + u';');
}

void ExpireReservations()
{
    ExpireReservations(TodayIntDate());
}
