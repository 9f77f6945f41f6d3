// The database's routines, built in: time texts, day names and date texts
// computed from the system's integer dates (YYYYMMDD) and times (HHMM or
// minute of the day). RightLeft 0 answers in English, 1 in Arabic.
#pragma once

#include <QString>
#include <QVariant>

namespace sql::routines {

QVariant minIndexToTimeStr(qint64 minuteOfDay, qint64 showAm, qint64 rightLeft);
QVariant intToTimeStr(qint64 time, qint64 showAm, qint64 rightLeft);
QString dayName(qint64 dayNo, qint64 rightLeft);
// Saturday 1 .. Friday 7; null for a date that does not exist.
QVariant dateDayNo(qint64 date, qint64 hijri);
QVariant dateDayName(qint64 date, qint64 hijri, qint64 rightLeft);
QString intToDateStr(qint64 date, qint64 rightLeft);
// Julian day number of a tabular Hijri date; 0 when the date does not exist.
qint64 hijriToJulianDay(int year, int month, int day);

} // namespace sql::routines
