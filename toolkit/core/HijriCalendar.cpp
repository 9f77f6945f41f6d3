// The Gregorian/Hijri arithmetic. Every "truncate a product with a fractional
// constant" step is written in its exact integer form, e.g. trunc(y * 365.25
// - 365) as (36525 * y - 36500) / 100, so no floating point is involved.
#include "HijriCalendar.h"

#include "VelDates.h"

#include <cstdint>

namespace {

// Days from the Gregorian epoch of the arithmetic to 1 March of year y (a
// year that starts in March), without the day of the month.
int64_t gregorianYearDays(int64_t y)
{
    return (36525 * y - 36500) / 100 + 2 - y / 100 + y / 400 - y / 4000;
}

} // namespace

namespace Vel {

void GregorianToHijri(int &day, int &month, int &year)
{
    int64_t m = month;
    int64_t y = year;
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    const int64_t n = day + gregorianYearDays(y) + (306 * m - 324) / 10 - 227015;
    int64_t hy = n * 100 / 35436 + 3;
    int64_t s = 0;
    do {
        --hy;
        s = (10631 * (hy - 1) + 14) / 30;
    } while (!(n > s));
    int64_t d = n - s;
    int64_t hm = d / 29 + 3;
    int64_t t = 0;
    do {
        --hm;
        t = (59 * (hm - 1) + 1) / 2;
    } while (!(d > t));
    d -= t;
    if (hm > 12) {
        hm -= 1;
        d += 29;
    }
    day = int(d);
    month = int(hm);
    year = int(hy);
}

void HijriToGregorian(int &day, int &month, int &year)
{
    const int64_t y = int64_t(year) - 1;
    const int64_t m = int64_t(month) - 1;
    const int64_t n = (10631 * y + 14) / 30 + day + (59 * m + 1) / 2 + 227015;
    int64_t gy = n * 100 / 36525 + 3;
    int64_t r = 0;
    do {
        --gy;
        r = n - gregorianYearDays(gy);
    } while (!(r >= 60));
    int64_t gm = r * 10 / 306 + 3;
    int64_t t = 0;
    do {
        --gm;
        t = (306 * gm - 324) / 10;
    } while (!(t < r));
    const int64_t d = r - t;
    if (gm > 12) {
        gm -= 12;
        gy += 1;
    }
    day = int(d);
    month = int(gm);
    year = int(gy);
}

int SwapCalendar(int intDate)
{
    int year = 0, month = 0, day = 0;
    SplitIntDate(intDate, year, month, day);
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return intDate;
    if (IsHijriIntDate(intDate))
        HijriToGregorian(day, month, year);
    else
        GregorianToHijri(day, month, year);
    if (year < 1)
        return intDate;
    return MakeIntDate(year, month, day);
}

} // namespace Vel
