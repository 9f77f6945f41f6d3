// The server's clock and its working calendar. Every server check of "today"
// reads the clock here (tests fix it) and the working calendar (UseHijri and
// iHijriAdjust) from the settings table at the time of the check, so a
// calendar switched in the settings dialog holds from the next call on.
// Dates of stored rows are compared by the real day they name (see
// domain/dates/RealDays.h): `RealDayCondition` selects rows whose Integer
// date column, read with each row's iAdjust, falls before a real day, so
// Gregorian rows from before a switch to Hijri and Hijri rows after it
// compare as the days they are.
#pragma once

#include "common/ClientDates.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace sql {
class SqlConnection;
}

namespace servercalendar {

// The moment now (the fixed clock of a test when one is set).
QDateTime Now();
void SetClock(std::function<QDateTime()> clock);

// UseHijri and iHijriAdjust of the settings (Gregorian, 0 when unreadable).
WorkingCalendar ReadWorkingCalendar(sql::SqlConnection &db);
// Today's Integer date in the working calendar of the settings.
int Today(sql::SqlConnection &db);
// Today's real day (a day number of domain/dates/RealDays.h) by the clock.
long long TodayRealDay();

struct Condition
{
    QString where; // a condition in parentheses
    QVariantList params;
};
// Rows whose `column` (with the row's iAdjust) names a real day before
// `day` (or on it with `orOn`). Rows without a date of either calendar (0)
// count as before every day. `day` must be a real day.
Condition RealDayCondition(const QString &column, long long day, bool orOn);

} // namespace servercalendar
