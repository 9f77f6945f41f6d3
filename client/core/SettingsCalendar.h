// The working calendar of the settings cache: the screens' today and their
// date and time texts follow UseHijri, iHijriAdjust and TimeAM_PM of
// SetupData once the settings are loaded.
#pragma once

#include "common/ClientDates.h"

// UseHijri, iHijriAdjust and TimeAM_PM as SetupData holds them now.
WorkingCalendar SettingsCalendar();
// Today as an Integer date of that calendar.
int TodayIntDate();
// The real day (domain/dates/RealDays.h) a date of the working calendar
// names, a Hijri one read with the settings' iHijriAdjust; 0 for no day.
long long WorkingRealDay(int workingDate);
// The clock's time now as an Integer time (hour * 100 + minute).
int NowIntTime();
