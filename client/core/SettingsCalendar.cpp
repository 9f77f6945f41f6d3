// The working calendar of the settings cache.
#include "SettingsCalendar.h"

#include "common/SetupData.h"

WorkingCalendar SettingsCalendar()
{
    WorkingCalendar calendar;
    calendar.UseHijri = SetupData.UseHijri;
    calendar.iHijriAdjust = SetupData.iHijriAdjust;
    calendar.TimeAM_PM = SetupData.TimeAM_PM;
    return calendar;
}

int TodayIntDate()
{
    return TodayIntDate(SettingsCalendar());
}
