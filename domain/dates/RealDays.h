// Stored dates compared as the days they are. An Integer date is Gregorian
// (years 1900-2099) or Hijri (1300-1499); a Hijri date is read with the
// adjustment its row was written under (the iAdjust column, the setting
// iHijriAdjust of the day): a Hijri date h written with adjustment a names
// the day of h in the tabular calendar moved back by a days, so with
// adjustment 1 today's Hijri date is that of tomorrow's Gregorian day. A
// Gregorian date takes no adjustment.
//
// Every rule that decides by dates (a contract in force, a claim's period,
// the year and day of a cover, a reservation's day, a report's range) turns
// its dates into real days here and compares those, so rows written before
// and after a switch of calendar or adjustment compare as the days they
// name. Real days are day numbers (platform/base/RealDates.h); 0 is none.
#pragma once

#include <QDate>
#include <optional>

namespace days {

// The adjustments a row may be written under (the settings' spinner).
constexpr int MinAdjust = -2;
constexpr int MaxAdjust = 2;
bool IsAdjust(int adjust);

// The real day an Integer date of either calendar names, read with the
// adjustment of its row; 0 when it is no day of its calendar.
long long RealDay(int intDate, int adjust);
// The real day of a date of the clock (today on the server or a screen).
long long RealDay(QDate date);
// The Integer date of a real day in the Hijri calendar (`hijri`, with the
// adjustment) or the Gregorian one; 0 outside that calendar's years.
int DateOf(long long realDay, bool hijri, int adjust);
// The Integer date of a real day in the calendar `likeDate` is written in.
int DateLike(long long realDay, int likeDate, int adjust);
// Whether two stored dates name the same real day (never for no day).
bool SameDay(int date, int adjust, int otherDate, int otherAdjust);
// A date written under `fromAdjust`, written again under `adjust` so that it
// names the same real day (a Gregorian date stays as it is); a date that is
// no day stays as it is. A row saved again under another adjustment keeps
// its days so.
int SameDayUnder(int intDate, int fromAdjust, int adjust);

// A closed range of real days; 0 leaves a side open.
struct Days
{
    long long first = 0;
    long long last = 0;

    bool contains(long long day) const;
    // Whether the two ranges share a day.
    bool overlaps(const Days &other) const;
};
// The days from `from` to `to`, both read with one adjustment (a typed
// range, a stored period); a date 0 leaves its side open. Nothing when a
// date other than 0 is no day.
std::optional<Days> Between(int from, int to, int adjust);
// The place of a month of either calendar among the months of both: by its
// first day (a Hijri month's first day read without adjustment), a
// Gregorian month before a Hijri month that starts the same day. So December
// 2026 (from 1 December) stands before Rajab 1448 (from 10 December 2026)
// and Muharram 1449 (June 2027) after January 2027. 0 for no month.
long long MonthOrder(int year, int month);
// The year of a stored date in its own calendar, as real days: for 5 Rajab
// 1448 with adjustment 0 the days of 1 Muharram 1448 to 29 Dhu al-Hijja
// 1448. Empty (both 0) for no day.
Days YearOf(int intDate, int adjust);

} // namespace days
