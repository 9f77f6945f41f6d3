// The money still due on bills, in detail.
#include "client/reports/Rep_419.h"

#include "client/reports/ReportAtOnce.h"

QString Rep419::DueBillsWhere()
{
    return QStringLiteral(
        "(Bills_a.Deleted = 0) And (Bills_a.Total_Cost - Bills_a.Co_disc - Bills_a.Pat_disc > Bills_a.Amount)");
}

QString Rep419::Sql()
{
    return QStringLiteral("Select Bills_a.Doctor_id, Doctors.Name_a As DoctorNameA, Doctors.Name_e As DoctorNameE, "
                          "Customers.Cust_name, FileTypes.Name_a As FileTypeA, FileTypes.Name_e As FileTypeE, "
                          "Customers.File_id, BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE, "
                          "Bills_a.Bill_date, Bills_a.Bill_id, Bills_a.Total_Cost, Bills_a.Co_disc, Bills_a.Pat_disc, "
                          "Bills_a.Amount\r\n"
                          "From Bills_a Inner Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id\r\n"
                          "Inner Join Doctors On Bills_a.Doctor_id = Doctors.Doctor_id\r\n"
                          "Inner Join Customers On Bills_a.Cust_id = Customers.Cust_id\r\n"
                          "Inner Join FileTypes On Customers.File_type = FileTypes.Item_id\r\n"
                          "Where ")
           + DueBillsWhere() + QStringLiteral("\r\nOrder By Bills_a.Doctor_id, Bills_a.Bill_date, Bills_a.Bill_time");
}

void PrintRep419()
{
    PrintReportAtOnce(QStringLiteral("419"), Rep419::Sql());
}
