// Week-day and month names in Arabic and English, and the long text of an
// Integer date ("Wed. 1 January, 2020"). Without an explicit language the
// names follow the application's direction (Arabic while right-to-left).
#pragma once

#include <QString>

namespace Vel {

// Position 1 = Saturday ... 7 = Friday; empty outside 1..7.
QString WeekDayName(int position, bool arabic);
// Month 1..12; empty outside.
QString GregorianMonthName(int month, bool arabic);
QString HijriMonthName(int month, bool arabic);
// Table position (Saturday = 1 ... Friday = 7) of the Gregorian day's week day, 0 for no day.
int WeekDayPosition(int gregorianIntDate);

// Week day, " ", day, " ", month name, ", ", year; the day, month and year of
// the input also for a Hijri date (whose week day comes from its Gregorian
// twin). A day that does not exist gets no week-day name, a month outside
// 1..12 no month name.
QString IntDateToLongText(int intDate, bool arabic);
QString IntDateToLongText(int intDate);

} // namespace Vel
