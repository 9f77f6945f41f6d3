// Stored dates as real days; see RealDays.h.
#include "domain/dates/RealDays.h"

#include "platform/base/RealDates.h"

namespace days {

namespace {

// Turns stored Integer dates into real days and back, and answers comparisons, ranges and month or
// year questions on the day numbers. RealDay takes a Hijri date's adjustment off and DateOf puts
// it on again, so their signs must stay opposite, and DaysSql shifts its searches by the same
// rule. The year alone tells the calendar.
bool isHijri(int intDate)
{
    const int year = intDate / 10000;
    return year >= 1300 && year <= 1499;
}

} // namespace

bool IsAdjust(int adjust)
{
    return adjust >= MinAdjust && adjust <= MaxAdjust;
}

long long RealDay(int intDate, int adjust)
{
    const long long day = dates::DayNumber(intDate);
    // Tested before the adjustment is taken off; otherwise a date that is no day would become a
    // small number other than 0.
    if (day == 0)
        return 0;
    return isHijri(intDate) ? day - adjust : day;
}

long long RealDay(QDate date)
{
    return date.isValid() ? date.toJulianDay() : 0;
}

int DateOf(long long realDay, bool hijri, int adjust)
{
    if (realDay <= 0)
        return 0;
    return hijri ? dates::IntDateOfDayNumber(realDay + adjust, true) : dates::IntDateOfDayNumber(realDay, false);
}

int DateLike(long long realDay, int likeDate, int adjust)
{
    return DateOf(realDay, isHijri(likeDate), adjust);
}

bool SameDay(int date, int adjust, int otherDate, int otherAdjust)
{
    const long long day = RealDay(date, adjust);
    // Two dates that are no day both give 0 and would otherwise count as the same day.
    return day != 0 && day == RealDay(otherDate, otherAdjust);
}

int SameDayUnder(int intDate, int fromAdjust, int adjust)
{
    const long long day = RealDay(intDate, fromAdjust);
    // 14480705 moved from adjustment 0 to 1 becomes 14480706, the same real day.
    return day == 0 ? intDate : DateLike(day, intDate, adjust);
}

bool Days::contains(long long day) const
{
    return day != 0 && (first == 0 || first <= day) && (last == 0 || day <= last);
}

bool Days::overlaps(const Days &other) const
{
    const bool startsBeforeOtherEnds = first == 0 || other.last == 0 || first <= other.last;
    const bool endsAfterOtherStarts = last == 0 || other.first == 0 || other.first <= last;
    return startsBeforeOtherEnds && endsAfterOtherStarts;
}

std::optional<Days> Between(int from, int to, int adjust)
{
    const Days range{RealDay(from, adjust), RealDay(to, adjust)};
    // RealDay gives 0 for a bad date too, which Days would take as an open side; comparing with
    // the input tells the two apart.
    if ((from != 0 && range.first == 0) || (to != 0 && range.last == 0))
        return std::nullopt;
    return range;
}

long long MonthOrder(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    const int first = year * 10000 + month * 100 + 1;
    if (isHijri(first)) {
        const long long day = RealDay(first, 0);
        return day == 0 ? 0 : day * 2 + 1;
    }
    // Any Gregorian month, those of no stored day (December 1899) too.
    const QDate day(year, month, 1);
    return day.isValid() ? day.toJulianDay() * 2 : 0;
}

Days YearOf(int intDate, int adjust)
{
    if (RealDay(intDate, adjust) == 0)
        return {};
    const int year = intDate / 10000;
    // The twelfth Hijri month has 29 or 30 days. A fixed 30 would be no day in a common year and
    // leave the range open at its end.
    const int last = isHijri(intDate) ? year * 10000 + 1200 + dates::HijriMonthDays(year, 12) : year * 10000 + 1231;
    return {RealDay(year * 10000 + 101, adjust), RealDay(last, adjust)};
}

} // namespace days
