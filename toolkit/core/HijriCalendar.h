// The system's tabular Hijri calendar: odd months have 30 days, even months
// 29, and the twelfth month 30 in the 11 leap years of each 30-year cycle.
// The conversions are exact integer arithmetic; the Hijri years in use are
// 1300 (from 11 November 1882) to 1499 (up to 26 November 2076).
#pragma once

namespace Vel {

// Converts in place; unchecked (meaningful for real days of positive years).
void GregorianToHijri(int &day, int &month, int &year);
void HijriToGregorian(int &day, int &month, int &year);

// The same day in the other calendar: a Hijri Integer date goes to Gregorian,
// any other to Hijri (a Gregorian date from 27 November 2076 on gives a Hijri
// year of 1500 or more, which no longer counts as Hijri). Input that is no
// date (0, month outside 1..12, day outside 1..31, year outside 1..9999, or a
// day before the first Hijri year) comes back unchanged.
int SwapCalendar(int intDate);

} // namespace Vel
