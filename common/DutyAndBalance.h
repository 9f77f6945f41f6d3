// Rules of the front desk's day that need no server: the duty-table day of a
// record's date, the duty answer of a doctor's periods and the balance text of
// a patient. The client's services feed them what the server answers.
#pragma once

#include "platform/base/Currency.h"

#include <QList>
#include <QString>

// The day number of table DoctorDuty (Saturday 1 ... Friday 7) of an Integer
// date of either calendar, taken back by `dayAdjust` days (the record's
// iAdjust) first. 0 when the date is no real day.
int DutyDayId(int intDate, int dayAdjust);

enum DutyType { DutyInPeriod = 0, DutyOutOfPeriod = 1, DutyNone = 2 };

struct DutyPeriod
{
    int timeStart = 0;
    int timeEnd = 0;
};
// 0 when a period covers the time (both ends included), 1 when the day has
// periods but none covers it, 2 when it has none.
DutyType DutyTypeOf(const QList<DutyPeriod> &dayPeriods, int time);

// The balance without its sign, as money shows (MoneyDisplay: "208.73" for
// 208.725 with two places), a blank and its side: "Debitor" (مدين) for a
// positive balance, "Creditor" (دائن) for a negative one; empty for a
// balance that shows as 0.
QString BalanceSideText(Currency balance, bool arabic);
