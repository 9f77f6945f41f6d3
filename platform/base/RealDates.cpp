// The real-day and real-time rules; see RealDates.h.
#include "platform/base/RealDates.h"

#include <QDate>

namespace dates {

bool IsHijriLeapYear(int year)
{
    // The year is one day longer when the 11/30 day of its mean length
    // carries over: the same rule the calendar's conversions count by.
    return (11 * year + 14) % 30 < 11;
}

int HijriMonthDays(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    if (month == 12)
        return IsHijriLeapYear(year) ? 30 : 29;
    return month % 2 == 1 ? 30 : 29;
}

bool IsRealIntDate(int intDate)
{
    if (intDate <= 0)
        return false;
    const int year = intDate / 10000;
    const int month = intDate / 100 % 100;
    const int day = intDate % 100;
    if (year >= 1300 && year <= 1499)
        return day >= 1 && day <= HijriMonthDays(year, month);
    if (year >= 1900 && year <= 2099)
        return QDate::isValid(year, month, day);
    return false;
}

bool IsRealIntTime(int intTime)
{
    if (intTime < 0)
        return false;
    return intTime / 100 <= 23 && intTime % 100 <= 59;
}

} // namespace dates
