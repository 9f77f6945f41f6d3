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

namespace {

// Day number of the day before 1 Muharram of year 1 in the tabular count.
constexpr long long hijriEpoch = 1948438;

// Days of the Hijri years before `year`, and of the months before `month`.
long long hijriYearsBefore(long long year)
{
    return (10631 * (year - 1) + 14) / 30;
}
long long hijriMonthsBefore(long long month)
{
    return (59 * (month - 1) + 1) / 2;
}

} // namespace

long long DayNumber(int intDate)
{
    if (!IsRealIntDate(intDate))
        return 0;
    const int year = intDate / 10000;
    const int month = intDate / 100 % 100;
    const int day = intDate % 100;
    if (year < 1300 || year > 1499)
        return QDate(year, month, day).toJulianDay();
    return hijriEpoch + hijriYearsBefore(year) + hijriMonthsBefore(month) + day;
}

int IntDateOfDayNumber(long long day, bool hijri)
{
    if (!hijri) {
        const QDate date = QDate::fromJulianDay(day);
        const int intDate = date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
        return IsRealIntDate(intDate) ? intDate : 0;
    }
    const long long n = day - hijriEpoch;
    if (n <= hijriYearsBefore(1300) || n > hijriYearsBefore(1500))
        return 0;
    long long year = n * 30 / 10631 + 1;
    while (hijriYearsBefore(year) >= n)
        --year;
    while (hijriYearsBefore(year + 1) < n)
        ++year;
    const long long inYear = n - hijriYearsBefore(year);
    long long month = 12;
    while (hijriMonthsBefore(month) >= inYear)
        --month;
    return int(year * 10000 + month * 100 + (inYear - hijriMonthsBefore(month)));
}

bool IsRealIntTime(int intTime)
{
    if (intTime < 0)
        return false;
    return intTime / 100 <= 23 && intTime % 100 <= 59;
}

} // namespace dates
