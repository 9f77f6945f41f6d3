// The date pickers the screens call: each opens the calendar picker for one
// call on a start date in the calendar asked for and answers the chosen day
// converted to that calendar. Dates are Integer dates; 0 means cancelled.
#pragma once

#include <QDate>

// The day the picker opens on: the given date when it is not 0 (and, with
// requireValid, a valid Integer date), else today: the Gregorian date, or
// with the flag the working calendar's Hijri date of today (today moved by
// `hijriAdjust` days, as TodayIntDate gives it).
int PickerStartDate(int date, bool hijri, bool requireValid, int hijriAdjust, QDate today = QDate::currentDate());
// A picked date in the calendar asked for: the same real day in Hijri when
// the flag is set, in Gregorian when it is clear, the Hijri side read with
// `hijriAdjust`; 0 stays 0.
int PickedInCalendar(int picked, bool hijri, int hijriAdjust);

// The pickers below show the calendar with the settings' iHijriAdjust.

// True when the user confirmed; the date then holds the picked date, else it is left as it was.
bool PickDate(int &date, bool hijri);
// The picked date, or 0 when cancelled.
int PickDateFrom(bool hijri, int startDate);
int PickDateToday(bool hijri);
