// The doctors' screen's queries.
#include "client/patients/List_DoctorsRules.h"

// Builds the SQL text of the doctors' screen and runs none of it, leaving that to the caller. The
// list queries are fixed strings, while the two duty functions put whole numbers into numbered
// markers, so no value needs quoting.
QString DoctorNationalitiesSql()
{
    return QStringLiteral("Select Item_id,name_a,name_e   From LNational Order By Item_id ");
}

QString DoctorTypesSql()
{
    return QStringLiteral("Select Item_id,name_a,name_e   From DoctorTypes Order By Item_id ");
}

QString DoctorsSql()
{
    return QStringLiteral("Select * From Doctors Order By Doctor_id;");
}

QString DoctorClinicsSql()
{
    return QStringLiteral("Select * From LClinic");
}

QString CopyToDoctorsSql()
{
    return QStringLiteral("select   Doctor_id,Name_a,Name_e from Doctors ");
}

QString DoctorDutySql(int doctorId, int day)
{
    // The lowest marker is replaced first, so the calls follow the marker order: doctor 7 on day 2
    // gives Doctor_id = 7 and Day_id = 2.
    return QStringLiteral(
               "Select * From DoctorDuty\nWhere Doctor_id = %1 and \nDay_id = %2\nOrder By Day_id, Shift_id;")
        .arg(doctorId)
        .arg(day);
}

QString DutyShiftCriteria(int doctorId, int day, int clinicId)
{
    return QStringLiteral("(Doctor_id=%1) And (Day_id=%2) And (Clinic_id=%3)").arg(doctorId).arg(day).arg(clinicId);
}
