// The reservations screen's queries without a window: the lists of its
// doctor and clinic boxes, the patients with their file types, the status
// names, the reservations of the shown day and the look-ups of its checks.
#pragma once

#include <QString>

// The clinics' box of the search page (code, Name_a, Name_e); its doctors'
// box reads DoctorListSql (NameListSql.h).
QString ReservationClinicsSql();
// The doctor names the day page shows beside its rows.
QString ReservationDoctorNamesSql();
// Every patient with the names of its file type (FileNameA, FileNameE).
QString ReservationPatientsSql();
QString ReservationStatusesSql();
// The reservations of `day` (an Integer date of the working calendar, the
// rows read with the Hijri adjustment `adjust`), of one doctor when
// `doctorId` is above 0, in order of time.
QString ReservationsDaySql(int day, int adjust, int doctorId);
// The criteria of the one doctor and the one patient a reservation names.
QString ReservationDoctorCriteria(int doctorId);
QString ReservationPatientCriteria(qint64 custId);
