// The working calendars the money flows over the wire and the finance
// screens run in: Gregorian, and Hijri with the adjustments 0 and 1. A test
// names its days by Gregorian dates and writes each as the working calendar
// writes that day, so every flow runs on the same real days in each calendar.
#pragma once

#include "toolkit/core/CalendarDays.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace moneytest {

struct Calendar
{
    const char *name;
    bool hijri;
    int adjust;
};

inline auto EveryCalendar()
{
    return ::testing::Values(Calendar{"Gregorian", false, 0}, Calendar{"Hijri", true, 0},
                             Calendar{"HijriAdjusted", true, 1});
}

inline std::string CalendarName(const ::testing::TestParamInfo<Calendar> &info)
{
    return info.param.name;
}

// The settings rows of the calendar (UseHijri and iHijriAdjust), to run after
// "Delete From Settings Where Setting_id In (146, 147)".
inline QString CalendarSettingsSql(const Calendar &c)
{
    return QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                          "(146, 'UseHijri', '%1', 0, 0), (147, 'iHijriAdjust', '%2', 0, 0)")
        .arg(c.hijri ? QStringLiteral("True") : QStringLiteral("False"))
        .arg(c.adjust);
}

// The calendar's date of a Gregorian day.
inline int DayIn(const Calendar &c, int gregorian)
{
    return c.hijri ? Vel::HijriDayOf(gregorian, c.adjust) : gregorian;
}

} // namespace moneytest
