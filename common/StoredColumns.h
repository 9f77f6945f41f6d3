// The columns of the database that hold Integer dates (YYYYMMDD) and Integer
// clock times (HHMM), and the money columns that hold whole numbers (keys),
// by name in any letter case. The client gives them their
// look in every dataset; the server holds every date a generic save writes to
// a day of its calendar.
#pragma once

#include <QString>

bool IsIntDateColumn(const QString &column);
// Only the columns that hold a clock time as HHMM; the reservations' slots
// count minutes of the day and are not among them.
bool IsIntTimeColumn(const QString &column);
// The money columns that hold whole numbers: the patient's key and the keys
// of a booking, a waiting-list row and a patient's parent.
bool IsWholeMoneyColumn(const QString &column);
