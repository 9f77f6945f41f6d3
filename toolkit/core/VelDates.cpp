// Integer dates and times; see VelDates.h.
#include "VelDates.h"

#include "HijriCalendar.h"
#include "VelText.h"

#include "platform/base/RealDates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Packs dates and times into plain integers, year * 10000 + month * 100 + day and hour * 100 +
// minute, and converts them to and from texts, Qt values and floating day counts. Gregorian
// conversions go through QDate, with dayZero as day 0 of the count. Years 1300 to 1499 mark a
// Hijri date, which is kept out of that path and handled by the Hijri calendar routines.
// MakeIntDate and SplitIntDate check nothing; the conversions to and from QDate answer 0 or an
// invalid date for what they cannot hold.
const QDate &dayZero()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

constexpr int64_t MSecsPerDay = 86400000;
// 31 December 9999, the last day a date-time value can hold.
constexpr double LastDay = 2958465.0;

bool readWholeNumber(const QString &token, int &value)
{
    bool ok = false;
    value = token.trimmed().toInt(&ok, 10);
    return ok;
}

} // namespace

namespace Vel {

int MakeIntTime(int hour, int minute)
{
    return hour * 100 + minute;
}

int TimeToIntTime(DateTimeValue value)
{
    if (!std::isfinite(value) || std::fabs(value) > LastDay + 1)
        return 0;
    // The sign is dropped, so -1.25 has the fraction 0.25 and gives 600.
    const double fraction = std::fabs(value - std::trunc(value));
    // Rounding to milliseconds keeps a time such as 08:05 from slipping to 08:04 through
    // floating-point error. The remainder turns a fraction rounded up to a full day into 0 instead
    // of 2400.
    const int64_t ms = std::llround(fraction * MSecsPerDay) % MSecsPerDay;
    return MakeIntTime(int(ms / 3600000), int(ms % 3600000 / 60000));
}

DateTimeValue IntTimeToTime(int intTime)
{
    const int hour = intTime / 100;
    const int minute = intTime % 100;
    // Also catches negative input, whose remainder is negative. 1830 passes and gives 1110 / 1440;
    // the 0 for a refused time equals midnight.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return 0;
    return (hour * 60 + minute) / 1440.0;
}

int TextToIntTime(QStringView text)
{
    static const QString separators = QStringLiteral(".:");
    QString rest = text.toString();
    int hour = 0, minute = 0;
    if (!readWholeNumber(NextToken(rest, separators), hour) || !readWholeNumber(NextToken(rest, separators), minute))
        return 0;
    return MakeIntTime(hour, minute);
}

int QTimeToIntTime(QTime time)
{
    return time.isValid() ? MakeIntTime(time.hour(), time.minute()) : 0;
}

int MakeIntDate(int year, int month, int day)
{
    return year * 10000 + month * 100 + day;
}

void SplitIntDate(int intDate, int &year, int &month, int &day)
{
    year = intDate / 10000;
    // For 20240315 the remainder 315 divided by 100 gives month 3.
    month = intDate % 10000 / 100;
    day = intDate % 100;
}

int IntDateYear(int intDate)
{
    return intDate / 10000;
}

int IntDateMonth(int intDate)
{
    return intDate % 10000 / 100;
}

int IntDateDay(int intDate)
{
    return intDate % 100;
}

void SetIntDateDay(int &intDate, int day)
{
    // Replaces the last two digits only: 20240131 with day 5 becomes 20240105. The month's length
    // is not looked at.
    intDate = intDate - IntDateDay(intDate) + day;
}

int DateToIntDate(DateTimeValue value)
{
    // Written as a negated comparison with 0, and bounded by LastDay + 1 so that times during the
    // last day still count.
    if (!std::isfinite(value) || !(value > 0) || value >= LastDay + 1)
        return 0;
    return QDateToIntDate(dayZero().addDays(qint64(std::trunc(value))));
}

QDate IntDateToQDate(int intDate)
{
    // Without this test a Hijri year such as 1445 would be read as the Gregorian year 1445.
    if (IsHijriIntDate(intDate))
        return {};
    int year = 0, month = 0, day = 0;
    SplitIntDate(intDate, year, month, day);
    if (year < 1 || year > 9999)
        return {};
    return QDate(year, month, day);
}

int QDateToIntDate(QDate date)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return 0;
    return MakeIntDate(date.year(), date.month(), date.day());
}

DateTimeValue QDateToDateTime(QDate date)
{
    return date.isValid() ? double(dayZero().daysTo(date)) : 0.0;
}

DateTimeValue IntDateToDate(int intDate)
{
    return QDateToDateTime(IntDateToQDate(intDate));
}

// The parts are read in the order day, month, year: "15-3-2024" gives 20240315.
int TextToIntDate(QStringView text)
{
    static const QString separators = QStringLiteral("-./:\\");
    QString rest = text.toString();
    const int day = NextTokenInt(rest, separators);
    const int month = NextTokenInt(rest, separators);
    const int year = NextTokenInt(rest, separators);
    return MakeIntDate(year, month, day);
}

QString IntDateToText(int intDate)
{
    int year = 0, month = 0, day = 0;
    SplitIntDate(intDate, year, month, day);
    return QStringLiteral("%1-%2-%3")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'));
}

bool IsValidIntDate(int intDate)
{
    if (intDate < 1)
        return false;
    int year = 0, month = 0, day = 0;
    SplitIntDate(intDate, year, month, day);
    const bool yearInRange = (year >= 1900 && year <= 2099) || (year >= 1300 && year <= 1499);
    // A test of ranges, not of the calendar: 20240231 passes here, while IntDateToQDate gives an
    // invalid date for it.
    return yearInRange && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool IsHijriIntDate(int intDate)
{
    const int year = IntDateYear(intDate);
    return year >= 1300 && year <= 1499;
}

namespace {

// Finds the length by walking Gregorian days from the first of the month until the Hijri month
// changes. The count starts at 1 for that first day and stops at 30, the longest a Hijri month can
// be. The conversions overwrite their arguments, hence the copies.
int daysInHijriMonth(int year, int month)
{
    int day = 1, m = month, y = year;
    HijriToGregorian(day, m, y);
    QDate gregorian(y, m, day);
    int count = 1;
    while (count < 30) {
        gregorian = gregorian.addDays(1);
        int hd = gregorian.day(), hm = gregorian.month(), hy = gregorian.year();
        GregorianToHijri(hd, hm, hy);
        if (hm != month)
            break;
        ++count;
    }
    return count;
}

} // namespace

int DaysInIntMonth(int intDate)
{
    int year = 0, month = 0, day = 0;
    SplitIntDate(intDate, year, month, day);
    if (month < 1 || month > 12 || year < 1 || year > 9999)
        return 0;
    if (IsHijriIntDate(intDate))
        return daysInHijriMonth(year, month);
    return QDate(year, month, 1).daysInMonth();
}

namespace {

int incGregorianMonths(int intDate, int months)
{
    const QDate date = IntDateToQDate(intDate);
    if (!date.isValid())
        return 0;
    // addMonths clamps the day to the month reached: 20240131 plus 1 gives 20240229.
    return QDateToIntDate(date.addMonths(months));
}

} // namespace

int IncIntDateMonths(int intDate, int months)
{
    if (!IsHijriIntDate(intDate))
        return incGregorianMonths(intDate, months);
    // A Hijri date moves by Hijri months, its day clamped to the month reached.
    if (!dates::IsRealIntDate(intDate))
        return 0;
    int year = 0, month = 0, day = 0;
    SplitIntDate(intDate, year, month, day);
    // Counts months from zero so that division carries the year: month 11 of 1445 plus 3 is 17353,
    // which gives year 1446 and month 2. The 64-bit type keeps large steps from overflowing.
    const int64_t index = int64_t(year) * 12 + (month - 1) + months;
    const int64_t toYear = index / 12;
    const int toMonth = int(index % 12) + 1;
    // A year outside this range would be read back as Gregorian, so the result is 0 instead.
    if (toYear < 1300 || toYear > 1499)
        return 0;
    return MakeIntDate(int(toYear), toMonth, std::min(day, dates::HijriMonthDays(int(toYear), toMonth)));
}

int IncIntDateYears(int intDate, int years)
{
    // Going by months brings the same clamping: 20240229 plus one year gives 20250228.
    return IncIntDateMonths(intDate, 12 * years);
}

} // namespace Vel
