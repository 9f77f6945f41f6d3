// The working calendar of the settings cache.
#include "SettingsCalendar.h"

#include "common/SetupData.h"
#include "domain/dates/RealDays.h"
#include "toolkit/core/VelDates.h"

#include <QTime>

// Gives the screens their date and time values by reading SetupData at every call, so a change of
// settings shows in the next call but not in a calendar already returned.
WorkingCalendar SettingsCalendar()
{
    WorkingCalendar calendar;
    calendar.UseHijri = SetupData.UseHijri;
    calendar.iHijriAdjust = SetupData.iHijriAdjust;
    calendar.TimeAM_PM = SetupData.TimeAM_PM;
    return calendar;
}

// Hands the current settings to the overload that takes a calendar.
int TodayIntDate()
{
    return TodayIntDate(SettingsCalendar());
}

long long WorkingRealDay(int workingDate)
{
    return days::RealDay(workingDate, SetupData.iHijriAdjust);
}

int NowIntTime()
{
    // At 14:05 this gives 1405.
    return Vel::QTimeToIntTime(QTime::currentTime());
}
