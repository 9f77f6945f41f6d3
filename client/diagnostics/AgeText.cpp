// The prints' age text.
#include "client/diagnostics/AgeText.h"

#include "client/reports/PrintRules.h"
#include "client/shared/ClientDates.h"

QString AgeWords(int months, bool arabic)
{
    if (arabic)
        return PrintRules::AgeName(months);
    if (months == 1)
        return QStringLiteral("One month");
    if (months == 2)
        return QStringLiteral("Two Months");
    if (months >= 3 && months <= 12)
        return QString::number(months) + QStringLiteral("Months");
    return QString::number(months / 12) + u',' + QString::number(months % 12) + QStringLiteral("Year");
}

QString AgeText(int birthIntDate, QDate today, bool arabic)
{
    if (birthIntDate == 0)
        return QString();
    const double days = AnyIntDateToDate(birthIntDate);
    if (days == 0)
        return QString();
    const QDate birth = QDate(1899, 12, 30).addDays(qint64(days));
    return AgeWords(PrintRules::AgeMonths(birth, today), arabic);
}
