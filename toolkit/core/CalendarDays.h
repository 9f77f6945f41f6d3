// The real day an Integer date of either calendar names, with the adjustment
// of the working calendar. The working calendar's Hijri date of a real
// (Gregorian) day g is the tabular Hijri date of g moved by the adjustment
// (setting iHijriAdjust, kept with each stored row in iAdjust): with
// adjustment 1 the Hijri date is that of tomorrow's Gregorian day. So a Hijri
// date h written with adjustment a names the Gregorian day of h moved back
// by a. Gregorian dates take no adjustment. Everything that compares dates of
// two calendars, finds today, lays out a month or steps through days goes
// through these.
#pragma once

namespace Vel {

// The Gregorian Integer date of the real day `intDate` names (itself for a
// Gregorian date); 0 when it names no real day (31 February, 30 Sha'ban 1448).
int GregorianDayOf(int intDate, int adjust);
// The working calendar's Hijri date of a real Gregorian day; 0 when the input
// is no real day or the result falls outside the Hijri years 1300..1499.
int HijriDayOf(int gregorian, int adjust);
// The same real day in the calendar asked for (Hijri when `hijri`); the date
// itself when it is already there; 0 when it names no real day.
int DayInCalendar(int intDate, bool hijri, int adjust);
// Table position (Saturday = 1 ... Friday = 7) of the real day's week day; 0
// for no real day.
int WeekDayOf(int intDate, int adjust);
// The date `days` days later (earlier when negative) in its own calendar; 0
// when it names no real day or the result leaves its calendar's years.
int AddDays(int intDate, int days, int adjust);
// Days from 1 January 4713 BC (the Julian day number) of the real day; 0 for
// none. Orders days of either calendar.
long long DayNumberOf(int intDate, int adjust);

} // namespace Vel
