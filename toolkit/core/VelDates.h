// Integer dates and times: the whole system stores a date as the 32-bit number
// year * 10000 + month * 100 + day (a year 1300..1499 marks a Hijri date, a
// year 1900..2099 a Gregorian one, 0 means no date) and a time of day as
// hour * 100 + minute. The date-time value is the OLE Automation date: days
// since 30 December 1899 with the time of day as the fraction; day 0 and
// earlier count as no date. None of these routines throws; a conversion that
// fails gives 0.
#pragma once

#include <QDate>
#include <QTime>
#include <QString>

namespace Vel {

using DateTimeValue = double;

// hour * 100 + minute, unchecked.
int MakeIntTime(int hour, int minute);
// hour * 100 + minute of the time of day (seconds dropped); 0 when not decodable.
int TimeToIntTime(DateTimeValue value);
// The time of day (date part 0) of hour t/100, minute t%100; 0 when either is out of range.
DateTimeValue IntTimeToTime(int intTime);
// "9:05" or "9.05" to 905; 0 when either part is not a whole number ("9" gives 0).
int TextToIntTime(QStringView text);
// hour * 100 + minute of a clock time (seconds dropped); 0 for an invalid time.
int QTimeToIntTime(QTime time);

// year * 10000 + month * 100 + day, unchecked.
int MakeIntDate(int year, int month, int day);
void SplitIntDate(int intDate, int &year, int &month, int &day);
int IntDateYear(int intDate);
int IntDateMonth(int intDate);
int IntDateDay(int intDate);
// Replaces the day part, keeps year and month; unchecked.
void SetIntDateDay(int &intDate, int day);

// The Gregorian Integer date of the value's day; 0 for a value not above 0 or
// one that cannot be decoded.
int DateToIntDate(DateTimeValue value);
// Midnight of that Gregorian day; 0 for no date, any Hijri date and days that
// do not exist (31 February).
DateTimeValue IntDateToDate(int intDate);
// The same two through QDate (invalid QDate / 0 where the above give 0).
QDate IntDateToQDate(int intDate);
int QDateToIntDate(QDate date);
DateTimeValue QDateToDateTime(QDate date);

// "5/3/2024" to 20240305: day, month and year separated by any of - . / : \;
// a missing or non-numeric part counts 0 ("5/3" gives 305); unchecked.
int TextToIntDate(QStringView text);
// "dd-mm-yyyy", zero-padded.
QString IntDateToText(int intDate);

// At least 1, year 1900..2099 or 1300..1499, month 1..12, day 1..31 (the day
// is not compared with the length of the month).
bool IsValidIntDate(int intDate);
// Its year part lies in 1300..1499.
bool IsHijriIntDate(int intDate);

// Days of the date's month; a Hijri month counted day by day (29 or 30).
// 0 for a month outside 1..12.
int DaysInIntMonth(int intDate);
// The date moved by n months of its own calendar (day clamped to the end of
// the month reached): 30 Rajab moves to 29 Sha'ban. 0 when the input is not a
// real day or the result leaves its calendar's years.
int IncIntDateMonths(int intDate, int months);
int IncIntDateYears(int intDate, int years);

} // namespace Vel
