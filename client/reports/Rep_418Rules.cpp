// Report 418's SQL texts.
#include "client/reports/Rep_418Rules.h"

#include "client/reports/ReportFilter.h"

namespace Rep418 {

QString Sql(Currency patient)
{
    return QStringLiteral("Select Customers.Cust_name, Customers.Cust_name_e, Customers.File_id, Customers.Birth_date, "
                          "LNational.Name_a As NationalNameA, LNational.Name_e As NationalNameE, Customers.Phone "
                          "From Customers Left Join LNational On Customers.National_id = LNational.Item_id "
                          "Where Customers.Cust_id = ")
           + patient.toPlainString();
}

QString ClinicsSql(const QString &doctorCode)
{
    const QString code = doctorCode.trimmed().isEmpty() ? QStringLiteral("0") : ReportCodeText(doctorCode);
    // A doctor's duty has a row per day and shift; each clinic is listed once.
    return QStringLiteral("Select Distinct LClinic.Item_id, LClinic.Name_a, LClinic.Name_e From DoctorDuty "
                          "Inner Join LClinic On DoctorDuty.Clinic_id = LClinic.Item_id Where DoctorDuty.Doctor_id = ")
           + code;
}

} // namespace Rep418
