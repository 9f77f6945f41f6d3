// The columns of the database that hold Integer dates (YYYYMMDD) and Integer
// clock times (HHMM). Every dataset the client opens makes those columns
// date and time fields, so each screen shows and takes them in the working
// calendar's one form ("dd/mm/yyyy", "HH:MM") instead of the stored number.
#pragma once

#include "platform/dataset/IntegerField.h"

#include <QString>

// The look of a column by its name (any letter case); Number for the others.
IntegerLook StoredColumnLook(const QString &column);

// Makes every dataset opened from now on give these columns their look (and
// the money columns that hold keys whole numbers, "1001" not "1,001.00"), and
// holds typed Hijri dates to the days their month has. Safe to call again.
void InstallStoredColumnLooks();
