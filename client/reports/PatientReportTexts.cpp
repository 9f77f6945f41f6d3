// The calculated texts of the patient and periodic-procedure reports.
#include "client/reports/PatientReportTexts.h"

#include "client/reports/PrintRules.h"
#include "common/ClientDates.h"
#include "domain/dates/RealDays.h"

namespace PatientReportTexts {

// Turns stored integer dates, phone texts and status codes into the wording the reports show. Ages
// go through DayOf and then the shared month rules, while session statuses compare real-day
// numbers, so a date of either calendar can be passed in. The functions keep no state between
// calls.
QDate DayOf(int intDate)
{
    if (intDate == 0)
        return {};
    const double days = AnyIntDateToDate(intDate);
    // Day numbers count from 30 December 1899, so 1 gives 31 December 1899; the cast drops any
    // fraction of a day.
    return days <= 0 ? QDate() : QDate(1899, 12, 30).addDays(qint64(days));
}

QString AgeName(int birthDate, QDate today)
{
    const QDate birth = DayOf(birthDate);
    if (!birth.isValid())
        return {};
    return PrintRules::AgeName(PrintRules::AgeMonths(birth, today));
}

QString OnePhone(const QString &phone)
{
    return PrintRules::OnePhone(phone);
}

QString StatusIsCompName(bool isCompleted, bool arabic)
{
    if (isCompleted)
        return arabic ? QStringLiteral("تمت") : QStringLiteral("Completed");
    return arabic ? QStringLiteral("سارية") : QStringLiteral("Active");
}

QString StatusName(int status, int sessionDate, int sessionAdjust, QDate today, SessionList list, bool arabic)
{
    switch (status) {
    case 1:
        return arabic ? QStringLiteral("ملغاه") : QStringLiteral("Deleted");
    case 2:
        return arabic ? QStringLiteral("تمت") : QStringLiteral("Completed");
    case 0:
        break;
    default:
        return {};
    }
    if (list == SessionList::Doctor)
        return {};
    const long long day = days::RealDay(sessionDate, sessionAdjust);
    // A session dated today still counts as active, while day 0 means no usable date and falls
    // through to the expired text.
    if (day != 0 && day >= days::RealDay(today))
        return arabic ? QStringLiteral("سارية") : QStringLiteral("Active");
    return arabic ? QStringLiteral("منتهية") : QStringLiteral("Expired");
}

} // namespace PatientReportTexts
