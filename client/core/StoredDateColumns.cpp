#include "StoredDateColumns.h"

#include "platform/dataset/FieldFactory.h"
#include "platform/dataset/IntegerDateField.h"
#include "toolkit/core/VelDates.h"

#include <QSet>

namespace {

QString key(const QString &column)
{
    return column.trimmed().toLower();
}

const QSet<QString> &dateColumns()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *name :
             {"Trans_date", "Bill_date", "Check_date", "Followup_date", "Followup_Actual_date", "Date_Contract",
              "Date_Start", "Date_End", "Date_Stop", "Date_From", "Date_To", "Claim_Date", "Date_Act", "Reg_date",
              "Birth_date", "Expire_date", "Analysis_Date", "File_date", "Start_date", "End_date", "Visit_Date",
              "LMPDate", "Log_date", "TStartDate", "TEndDate", "OriginalClaimDate", "LasteyeExam_date",
              "LastXray_date", "LastBoneDensityTest_date"})
            set.insert(key(QString::fromLatin1(name)));
        return set;
    }();
    return names;
}

// Only the columns that hold a clock time as HHMM; the reservations' slots
// count minutes of the day and stay numbers.
const QSet<QString> &timeColumns()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *name : {"Trans_time", "Bill_time", "Analysis_time", "Time_Act"})
            set.insert(key(QString::fromLatin1(name)));
        return set;
    }();
    return names;
}

} // namespace

IntegerLook StoredColumnLook(const QString &column)
{
    const QString k = key(column);
    if (dateColumns().contains(k))
        return IntegerLook::Date;
    if (timeColumns().contains(k))
        return IntegerLook::Time;
    return IntegerLook::Number;
}

void InstallStoredColumnLooks()
{
    FieldFactory::setIntegerLooks(&StoredColumnLook);
    IntegerDateField::setHijriDayCheck([](int year, int month, int day) {
        return day >= 1 && day <= Vel::DaysInIntMonth(year * 10000 + month * 100 + 1);
    });
}
