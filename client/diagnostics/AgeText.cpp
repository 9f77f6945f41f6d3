// The prints' age text.
#include "client/diagnostics/AgeText.h"

#include "client/reports/PatientReportTexts.h"
#include "client/reports/PrintRules.h"

QString AgeWords(int months, bool arabic)
{
    if (arabic)
        return PrintRules::AgeName(months);
    // In English 12 months still reads "12Months"; the split into years starts at 13, which gives
    // "1,1Year", and 27 gives "2,3Year".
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
    const QDate birth = PatientReportTexts::DayOf(birthIntDate);
    // Without a real birth day there is nothing to count from, so the print gets an empty text
    // rather than an age.
    if (!birth.isValid())
        return QString();
    return AgeWords(PrintRules::AgeMonths(birth, today), arabic);
}
