// Whether an Integer date names a day that exists and an Integer time a time
// of day. An Integer date is year * 10000 + month * 100 + day: a year 1900 to
// 2099 is Gregorian, a year 1300 to 1499 Hijri in the system's tabular
// calendar (odd months 30 days, even months 29, the twelfth month 30 in the 11
// leap years of each 30-year cycle). The adjustment of a Hijri date (the days
// the working calendar is moved by) changes which real day a date names, never
// how long its month is, so it plays no part here. Every saved date and time
// is checked with these before anything is written.
#pragma once

namespace dates {

// 29 or 30 days of a Hijri month (1..12) of a year; 0 for another month.
int HijriMonthDays(int year, int month);
// A Hijri leap year: its twelfth month has 30 days.
bool IsHijriLeapYear(int year);
// A day of a month of one of the two calendars: 20240229 and 14421230 are,
// 20230229, 20260230, 14480830 (Sha'ban has 29 days), 0 and month 13 are not.
bool IsRealIntDate(int intDate);
// hour * 100 + minute with hour 0..23 and minute 0..59.
bool IsRealIntTime(int intTime);

// The day number (the Julian day number: days from 1 January 4713 BC) of
// the day an Integer date names in its own calendar, with no adjustment: 1
// Muharram 1441 and 1 September 2019 give the same number. 0 for a date that
// is no day (IsRealIntDate).
long long DayNumber(int intDate);
// The Integer date of a day number in the Hijri calendar (`hijri`) or the
// Gregorian one; 0 when the day lies outside that calendar's years.
int IntDateOfDayNumber(long long day, bool hijri);

} // namespace dates
