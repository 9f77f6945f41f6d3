// The date pickers the screens call: each opens the calendar picker for one
// call on a start date in the calendar asked for and answers the chosen day
// converted to that calendar. Dates are Integer dates; 0 means cancelled.
#pragma once

#include <QDate>

// The day the picker opens on: the given date when it is not 0 (and, with
// requireValid, a valid Integer date), else today's Gregorian date, in Hijri
// when the flag is set.
int PickerStartDate(int date, bool hijri, bool requireValid, QDate today = QDate::currentDate());
// A picked date in the calendar asked for: Gregorian to Hijri when the flag
// is set, Hijri to Gregorian when it is clear; 0 stays 0.
int PickedInCalendar(int picked, bool hijri);

// True when the user confirmed; the date then holds the picked date, else it is left as it was.
bool PickDate(int &date, bool hijri);
// The picked date, or 0 when cancelled.
int PickDateFrom(bool hijri, int startDate);
int PickDateToday(bool hijri);
