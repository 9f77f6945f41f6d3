// The client's calls of the server class TReservationService: a reservation
// saved (a new one numbered by the server) or deleted, each one transaction
// on the server (an invoice's save, not a call here, marks it invoiced). A call
// that does not come back raises RemoteCallError; a save goes under a request
// id and is sent once more under it when its answer is lost, so it is made
// once.
#pragma once

#include "common/ReservationSave.h"

namespace ReservationCalls {

ReservationAnswer Save(const ReservationSaveRequest &request);
ReservationAnswer Delete(const ReservationRow &row);

} // namespace ReservationCalls
