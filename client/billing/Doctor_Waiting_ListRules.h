// The waiting lists' decisions without a window: the day their rows are
// stamped with, the list's query for a doctor or for the laboratory and
// radiology users, the states each offers and the colour of a row's state.
// The doctors' waiting list and the analysis waiting list read the same
// query; only their filters differ.
#pragma once

#include <QString>
#include <cstdint>

// Waiting rows carry the Gregorian day they were put on the list, whatever
// the working calendar, so the rows of a shown day are those of the
// Gregorian date of the real day it names (domain/dates, a Hijri day read
// with the adjustment of the day); 0 when it names no day.
int WaitingListDay(int shownDay, int hijriAdjust);

// The waiting list's rows with the doctor's, patient's, file type's, state's
// and bill type's names and the invoice of the row's own bill type, first
// come first; `filter` is a Where clause of WaitingListFilter.
QString WaitingListSql(const QString &filter);
// The rows of the Gregorian day in the states listed ("2,7,8"); with a
// doctor (any value but nullopt-like -1) only that doctor's.
QString WaitingListFilter(int gregorianDay, const QString &states, int doctorId = -1);

// The doctors' list shows states 2, 7 and 8 of the user's own doctor.
inline QString DoctorWaitingStates()
{
    return QStringLiteral("2,7,8");
}
// The analysis waiting list: "3,4" for a laboratory and radiology user, "4"
// for a laboratory user, "3" for a radiology user, "-1" (nothing) for others.
QString AnalysisWaitingStates(bool laboratory, bool radiology);

// The state menus' queries: the doctor sends on to 3 to 8, the laboratory
// and radiology to 2 to 6.
QString DoctorStateMenuSql();
QString AnalysisStateMenuSql();
// The criteria of the doctor's row, for his name over the list.
QString WaitingDoctorCriteria(int doctorId);

// A row's background by its state (Windows colour numbers): 2 cream, 7
// silver, 8 and any other medium grey.
uint32_t WaitingRowColour(int state);
