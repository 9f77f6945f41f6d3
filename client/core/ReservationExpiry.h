// A step of the client's start: past reservations nobody attended become
// missed.
#pragma once

// Reservations of days before `todayIntDate` still reserved (status 1) become
// missed (status 3); nothing is sent when there are none. Failures of the
// look-up raise RemoteCallError to the start-up sequence.
void ExpireReservations(int todayIntDate);
// The same for today in the working calendar of the settings cache.
void ExpireReservations();
