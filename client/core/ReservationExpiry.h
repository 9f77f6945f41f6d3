// A step of the client's start: past reservations nobody attended become
// missed.
#pragma once

// Asks the server to mark missed (status 3) the reservations still reserved
// (status 1) whose day, on its own clock and either calendar, has passed.
// A failed call raises RemoteCallError to the start-up sequence.
void ExpireReservations();
