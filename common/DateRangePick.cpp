// The date-range box after a pick.
#include "common/DateRangePick.h"

#include "common/ClientDates.h"

#include <QStringList>

QString DateRangeAfterPick(const QString &boxText, int picked)
{
    const QString date = IntDateToSlashText(picked);
    // Skipping empty parts makes a box of blanks count as empty.
    const QStringList parts = boxText.split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return date;
    // An existing second date is replaced by the picked one.
    return parts.first() + u' ' + date;
}
