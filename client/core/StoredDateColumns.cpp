// The looks of the stored date and time columns in every dataset the client opens.
#include "StoredDateColumns.h"

#include "common/StoredColumns.h"

#include "platform/dataset/FieldFactory.h"
#include "platform/dataset/IntegerDateField.h"
#include "toolkit/core/VelDates.h"

IntegerLook StoredColumnLook(const QString &column)
{
    if (IsIntDateColumn(column))
        return IntegerLook::Date;
    if (IsIntTimeColumn(column))
        return IntegerLook::Time;
    return IntegerLook::Number;
}

void InstallStoredColumnLooks()
{
    FieldFactory::setIntegerLooks(&StoredColumnLook);
    FieldFactory::setWholeMoneyColumns(&IsWholeMoneyColumn);
    IntegerDateField::setHijriDayCheck([](int year, int month, int day) {
        return day >= 1 && day <= Vel::DaysInIntMonth(year * 10000 + month * 100 + 1);
    });
}
