// A contract's extension in its own calendar.
#include "ContractDates.h"

#include "ClientDates.h"
#include "domain/patients/ContractRules.h"
#include "toolkit/core/VelDates.h"

namespace {

QDate dayOf(int intDate)
{
    // Only a Hijri date is swapped; swapping a Gregorian one would turn it into Hijri.
    const int gregorian = Vel::IsHijriIntDate(intDate) ? SwapIntDateCalendar(intDate) : intDate;
    return Vel::IntDateToQDate(gregorian);
}

int intDateOf(QDate day, bool hijri)
{
    const int gregorian = Vel::QDateToIntDate(day);
    return hijri && gregorian > 0 ? SwapIntDateCalendar(gregorian) : gregorian;
}

} // namespace

ExtendedDates ExtendedContractDates(int start, int stop)
{
    // The period is computed on real days, so month lengths of either calendar need no care here.
    const patients::ContractPeriod period = patients::ExtensionPeriod(dayOf(start), dayOf(stop));
    if (!period.start.isValid())
        return {};
    const bool hijri = Vel::IsHijriIntDate(stop);
    ExtendedDates dates{intDateOf(period.start, hijri), intDateOf(period.end, hijri)};
    // If either end fails to convert, both are dropped, so callers never get half a period.
    return dates.ok() ? dates : ExtendedDates{};
}
