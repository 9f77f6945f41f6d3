// What the report dialogs' inputs decide without a window.
#include "client/reports/ReportDialogRules.h"

#include "common/ClientDates.h"
#include "common/DateRangePick.h"
#include "toolkit/core/VelDates.h"

#include <QDate>
#include <QStringList>

namespace ReportDialogRules {

QString DateRangeAfterPick(const QString &boxText, int picked)
{
    return ::DateRangeAfterPick(boxText, picked);
}

std::optional<int> TypedDate(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    const int date = ParseIntDate(text.trimmed());
    if (!Vel::IsValidIntDate(date))
        return std::nullopt;
    if (Vel::IsHijriIntDate(date)) {
        // A Hijri day exists when it comes back unchanged from the Gregorian calendar.
        const int gregorian = SwapIntDateCalendar(date);
        if (gregorian == 0 || SwapIntDateCalendar(gregorian) != date)
            return std::nullopt;
        return date;
    }
    if (!QDate(date / 10000, date % 10000 / 100, date % 100).isValid())
        return std::nullopt;
    return date;
}

QString ClinicsSql()
{
    return QStringLiteral("Select Item_id,Name_a,Name_e From LClinic");
}

QString NormalClassesSql()
{
    return QStringLiteral("Select Class_id,Name_e,Name_a From Classes where Company_id=0");
}

} // namespace ReportDialogRules
