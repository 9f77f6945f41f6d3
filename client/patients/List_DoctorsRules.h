// The doctors' screen's queries without a window: the nationality and
// doctor type lists, the doctors, the clinics, one doctor's duty on one day
// and the condition of a new shift's number.
#pragma once

#include <QString>

QString DoctorNationalitiesSql();
QString DoctorTypesSql();
QString DoctorsSql();
QString DoctorClinicsSql();
// The doctors of the "Copy to Doc" picker (Select_Doc).
QString CopyToDoctorsSql();
// The select of one doctor's duty on one day.
QString DoctorDutySql(int doctorId, int day);
// The condition of RemoteNextId for a period's shift number: one more than
// the largest of the doctor, day and clinic.
QString DutyShiftCriteria(int doctorId, int day, int clinicId);
