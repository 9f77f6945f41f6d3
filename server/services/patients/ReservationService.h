// TReservationService: the session class of the reservations' saves (screen
// key Reservations_Day). Each method asks the right the user logged in with
// (a new reservation needs Add, a stored one Edit, a delete Delete) and runs
// as one transaction. No method here turns a reservation into an invoice:
// the invoice's own save marks it (TMoneyService.SaveInvoice with its
// booking), so a reservation is never marked without its invoice.
// - SaveReservation (request JSON of common/ReservationSave.h): the
//   status, doctor, patient and slot checks of ReservationChecks and its
//   checks of the date and time against the server's own today and now in
//   the working calendar (a change of the status alone excepted), then the
//   insert of a new row, numbered inside it (so two workstations adding at
//   once get booking numbers of their own), or the update of the stored row
//   found by its key as it was read (refused as Missing when that row is
//   gone); answers the booking number. Under a "requestId" (a UUID text)
//   the save is made once and the same request sent again gets the first
//   answer (SaveRequests).
// - DeleteReservation (row JSON, its key): removes that row; answers the rows
//   removed.
// Every answer is a ReservationAnswer as JSON; Failure carries the
// database's reason (also logged as "<method>:<reason>"), and nothing has
// changed unless it is ok. A request the server cannot read fails the call.
#pragma once

#include "platform/remote/ServerClass.h"

namespace remote {
class ServerClassRegistry;
}

class TReservationService : public remote::ServerClass
{
public:
    // Adds the class "TReservationService" with its methods to the registry.
    static void Publish(remote::ServerClassRegistry &registry);

    void SaveReservation(remote::Call &call);
    void DeleteReservation(remote::Call &call);
};
