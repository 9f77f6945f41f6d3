// The day's waiting list as the front-desk screens change it: a patient is
// put on today's waiting list (one entry per patient a day; putting him on
// again changes that entry), and an entry's state moves. Past reservations
// become missed at the client's start (client/core/ReservationExpiry).
#pragma once

#include "platform/base/Currency.h"

#include <QString>

// One entry of the waiting list as the front desk puts it there.
struct WaitListEntry
{
    int state = 0;
    int billId = 0;
    int billType = 0;
    QString moreData;
    bool isDoc = false;
    bool isLab = false;
    bool isRad = false;
    Currency custId;
    int clinicId = 0;
    int doctorId = 0;
};

// The statement that inserts `entry` as entry `waitingId` with day counter
// `counter`, stamped with `insertDate`, `insertTime` and the handling user.
// The more-data text enters as a quoted literal.
QString WaitListInsertSql(const WaitListEntry &entry, Currency waitingId, int counter, int insertTime, int insertDate,
                          int userId);

// Puts the patient on today's list (today's Gregorian date, whatever the
// working calendar): an entry he already has gets
// the state and the current user; otherwise a new entry with the next day
// counter and the next WaitingId is inserted. Answers the entry's WaitingId,
// 0 when the insert failed. The look-ups raise RemoteCallError.
Currency AddToWaitingList(int state, int billId, int billType, const QString &moreData, bool isDoc, bool isLab,
                          bool isRad, Currency custId, int clinicId, int doctorId);
Currency AddToWaitingList(const WaitListEntry &entry);

// Sets the entry's state and handling user; the statement's result.
bool SetWaitingState(Currency waitingId, int state, int userId);
