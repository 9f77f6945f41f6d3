// The money still due per doctor.
#include "client/reports/Rep_420.h"

#include "client/reports/Rep_419.h"
#include "client/reports/ReportAtOnce.h"

QString Rep420::Sql()
{
    return QStringLiteral("Select Bills_a.Doctor_id, Doctors.Name_a As DoctorNameA, Doctors.Name_e As DoctorNameE, "
                          "Sum(Bills_a.Total_Cost - Bills_a.Co_disc - Bills_a.Pat_disc) As TotalCost, "
                          "Sum(Bills_a.Amount) As TotalAmount\r\n"
                          "From Bills_a Inner Join Doctors On Bills_a.Doctor_id = Doctors.Doctor_id\r\n"
                          "Where ")
           + Rep419::DueBillsWhere()
           + QStringLiteral(
               "\r\nGroup By Bills_a.Doctor_id, Doctors.Name_a, Doctors.Name_e\r\nOrder By Bills_a.Doctor_id");
}

void PrintRep420()
{
    PrintReportAtOnce(QStringLiteral("420"), Rep420::Sql());
}
