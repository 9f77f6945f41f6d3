// The checks a reservation passes before it is saved, in their order, and
// the refusal each one answers. The screen asks them all before it sends a
// reservation; the server asks them all again inside the save's
// transaction, with its own clock, so a slot taken in the meantime, or a
// past day or time a client sends, is still refused. The
// look-ups and the clock come in from the caller; nothing here reads the
// database or the time by itself.
#pragma once

#include "common/ClientDates.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// One row of Reservations. Its key is the clinic, doctor, date and time.
struct ReservationRow
{
    qint64 bookingId = 0;
    int clinicId = 0;
    int doctorId = 0;
    int transDate = 0; // Integer date of the working calendar
    int transTime = 0; // HHMM
    qint64 custId = 0;
    int statusId = 0; // 1 reserved, 2 expired (invoiced), 3 missed
    int iAdjust = 0; // the adjustment transDate is read with

    // The real day the row's date names (domain/dates/RealDays.h).
    long long day() const;
    // The same doctor at the same time on the same real day, whichever
    // calendar or adjustment wrote the dates.
    bool sameSlot(const ReservationRow &o) const;
    bool sameKey(const ReservationRow &o) const { return clinicId == o.clinicId && sameSlot(o); }
    // Only the status differs from `o`.
    bool onlyStatusDiffers(const ReservationRow &o) const;
};

// Refusals of a reservation's save, numbered as the screen's messages 1 to 4.
enum class ReservationRefusal {
    None = 0,
    Status = 1,
    Physician = 2,
    Patient = 3,
    SlotTaken = 4,
    Date = 5, // a day before today
    Time = 6,
    NoPermission = 7,
    Missing = 8, // the stored row is gone or was changed meanwhile
    Failure = 9, // the database failed; the answer carries its text
    NoDay = 10, // the date is no day of its calendar, or the adjustment none of the settings'
};

// The facts of the database the checks need.
struct ReservationLookups
{
    std::function<bool(int doctorId)> doctorExists;
    std::function<bool(qint64 custId)> patientExists;
    // Whether any reservation holds the doctor at that time on that real day
    // (SlotCondition).
    std::function<bool(int doctorId, long long day, int transTime)> slotTaken;
};

// The reservations of the doctor at the time on the real day, in either
// calendar, each row's date read with its own iAdjust.
QString SlotCondition(int doctorId, long long day, int transTime);
// The reservations of the day a page shows (`date` of the working calendar,
// read with `adjust`).
QString ReservationsOfDay(int date, int adjust);

class ReservationChecks
{
public:
    // Checks 1 to 4: the status (1 for a new reservation, the stored one's
    // own otherwise), the doctor, the patient and the doctor's slot on the
    // real day; after the status, a date that is no day of its
    // calendar (or an adjustment outside the settings' range) is refused as
    // Date and a time that is no time of day as Time. `stored` is the row as
    // saved before (none for a new one); a row whose doctor, day and time
    // stay is not tested against itself.
    static ReservationRefusal CheckData(const ReservationRow &row, const std::optional<ReservationRow> &stored,
                                        const ReservationLookups &lookups);
    // Checks 5 and 6: no day before today, no time before now today, by the
    // real day the row's date names (read with its iAdjust). A save that
    // changes only the status of a stored row is not held to them.
    static ReservationRefusal CheckWhen(const ReservationRow &row, const std::optional<ReservationRow> &stored,
                                        const QDateTime &now);
    // All six, in order.
    static ReservationRefusal Check(const ReservationRow &row, const std::optional<ReservationRow> &stored,
                                    const ReservationLookups &lookups, const QDateTime &now);

    // The message of a refusal in the language asked for; empty for None and
    // Failure (whose text comes from the database).
    static QString Message(ReservationRefusal refusal, bool arabic);
};
