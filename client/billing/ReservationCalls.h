// The client's calls of the server class TReservationService: a reservation
// saved (a new one numbered by the server), converted (status 2 only where
// it is still 1) or deleted, each one transaction on the server. A call
// that does not come back raises RemoteCallError; a save goes under a request
// id and is sent once more under it when its answer is lost, so it is made
// once.
#pragma once

#include "common/ReservationSave.h"

namespace ReservationCalls {

ReservationAnswer Save(const ReservationSaveRequest &request);
// answer.changed is 1 when this call turned the reservation from 1 to 2.
ReservationAnswer Convert(const ReservationRow &row);
ReservationAnswer Delete(const ReservationRow &row);

} // namespace ReservationCalls
