// The reservations screen's queries.
#include "client/billing/Reservations_DayRules.h"

#include "common/ReservationChecks.h"

// Builds the SQL texts and criteria the reservations screen works with; nothing here runs them or
// keeps any state. The lists are fixed texts, while the day's query and the two criteria put whole
// numbers into theirs.
QString ReservationClinicsSql()
{
    return QStringLiteral("Select LClinic.Item_id,Name_a,Name_e From LClinic ");
}

QString ReservationDoctorNamesSql()
{
    return QStringLiteral("Select Doctor_id, Name_a, Name_e From Doctors;");
}

QString ReservationPatientsSql()
{
    return QStringLiteral("Select Customers.Cust_id, Customers.Cust_name, Customers.Cust_name_e, "
                          "Customers.File_type, Customers.File_id, Customers.Phone, "
                          "FileTypes.Name_a As FileNameA, FileTypes.Name_e As FileNameE "
                          "From Customers Inner Join FileTypes On Customers.File_type = FileTypes.Item_id");
}

QString ReservationStatusesSql()
{
    return QStringLiteral("Select * From StatusTypes;");
}

QString ReservationsDaySql(int day, int adjust, int doctorId)
{
    QString sql = QStringLiteral("Select * From Reservations Where ") + ReservationsOfDay(day, adjust);
    // The leading " and " relies on the condition that ReservationsOfDay has put before it. With
    // doctorId 7 the text gains " and (Doctor_ID=7)"; with 0 or below nothing is added and the
    // day's rows of every doctor come back.
    if (doctorId > 0)
        sql += QStringLiteral(" and (Doctor_ID=") + QString::number(doctorId) + u')';
    sql += QStringLiteral(" Order By Trans_time");
    return sql;
}

QString ReservationDoctorCriteria(int doctorId)
{
    return QStringLiteral("Doctor_id = ") + QString::number(doctorId);
}

QString ReservationPatientCriteria(qint64 custId)
{
    return QStringLiteral("Cust_id = ") + QString::number(custId);
}
