// Real days of Integer dates with the working calendar's adjustment; see
// CalendarDays.h.
#include "toolkit/core/CalendarDays.h"

#include "platform/base/RealDates.h"
#include "toolkit/core/HijriCalendar.h"
#include "toolkit/core/VelDateNames.h"
#include "toolkit/core/VelDates.h"

#include <QDate>

namespace {

// The real day as a QDate, invalid for none.
QDate realDay(int intDate, int adjust)
{
    if (!dates::IsRealIntDate(intDate))
        return {};
    if (!Vel::IsHijriIntDate(intDate))
        return Vel::IntDateToQDate(intDate);
    // Must stay the inverse of the shift in hijriOf: back by the adjustment here, forward there.
    // With equal signs a date would not survive the way to its real day and back.
    return Vel::IntDateToQDate(Vel::SwapCalendar(intDate)).addDays(-adjust);
}

int hijriOf(QDate day, int adjust)
{
    if (!day.isValid())
        return 0;
    // The shift is made on the real day, before converting, so that month and year ends come out
    // right by themselves.
    const int hijri = Vel::SwapCalendar(Vel::QDateToIntDate(day.addDays(adjust)));
    // SwapCalendar hands back what it cannot convert and can yield years past the Hijri range, so
    // the result has to prove itself Hijri and real.
    return Vel::IsHijriIntDate(hijri) && dates::IsRealIntDate(hijri) ? hijri : 0;
}

int gregorianOf(QDate day)
{
    const int gregorian = Vel::QDateToIntDate(day);
    return dates::IsRealIntDate(gregorian) ? gregorian : 0;
}

} // namespace

namespace Vel {

int GregorianDayOf(int intDate, int adjust)
{
    return gregorianOf(realDay(intDate, adjust));
}

int HijriDayOf(int gregorian, int adjust)
{
    if (IsHijriIntDate(gregorian))
        return 0;
    // The adjustment must be applied once only, in hijriOf; a Gregorian input takes none.
    return hijriOf(realDay(gregorian, 0), adjust);
}

int DayInCalendar(int intDate, bool hijri, int adjust)
{
    const QDate day = realDay(intDate, adjust);
    if (!day.isValid())
        return 0;
    // Comes after the validity test, so an impossible date gives 0 even when it is already in the
    // calendar asked for.
    if (IsHijriIntDate(intDate) == hijri)
        return intDate;
    return hijri ? hijriOf(day, adjust) : gregorianOf(day);
}

int WeekDayOf(int intDate, int adjust)
{
    const QDate day = realDay(intDate, adjust);
    return day.isValid() ? WeekDayPosition(QDateToIntDate(day)) : 0;
}

int AddDays(int intDate, int days, int adjust)
{
    const QDate day = realDay(intDate, adjust);
    if (!day.isValid())
        return 0;
    const QDate moved = day.addDays(days);
    // For a Hijri date the two shifts cancel: with adjustment 1 and 5 days the steps are -1, +5
    // and +1, five days in all.
    return IsHijriIntDate(intDate) ? hijriOf(moved, adjust) : gregorianOf(moved);
}

long long DayNumberOf(int intDate, int adjust)
{
    const QDate day = realDay(intDate, adjust);
    return day.isValid() ? day.toJulianDay() : 0;
}

} // namespace Vel
