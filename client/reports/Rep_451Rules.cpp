// The SQL text of report 451.
#include "client/reports/Rep_451Rules.h"

#include "client/reports/BillReportQueries.h"

using namespace BillReportQueries;

namespace Rep451 {

// Builds one query over Bills_a: Filter gathers the conditions and Sql sets them behind the joins.
// The conditions name Bills_a in full, so they fit only a query that uses the table without an
// alias. The patient kind becomes a bill type, 2 for company and 1 for normal, while
// PatientKind::All adds no condition.
QString Filter(const Inputs &inputs)
{
    ReportFilter filter(QStringLiteral("Bills_a.Deleted=0"));
    filter.add(BoxDateCondition(QStringLiteral("Bills_a.Bill_date"), inputs.period));
    if (inputs.kind == PatientKind::Company)
        filter.add(QStringLiteral("Bills_a.Bill_type =2 "));
    else if (inputs.kind == PatientKind::Normal)
        filter.add(QStringLiteral("Bills_a.Bill_type =1 "));
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    // FileTypes is joined through Customers.File_type, so its join has to come after the one to
    // Customers. The bill's date outranks its time in the order, but only within one contract and
    // class.
    return QStringLiteral("Select Bills_a.Doctor_id, ") + DoctorNames()
           + QStringLiteral(", Customers.Cust_name, Customers.Cust_name_e, ") + FileTypeNames()
           + QStringLiteral(", Customers.File_id, ") + BillTypeNames()
           + QStringLiteral(
               ", Bills_a.Bill_date, Bills_a.Bill_id, Bills_a.Total_Cost, Bills_a.Co_disc, Bills_a.Pat_disc, "
               "Bills_a.Amount, Bills_a.Bill_date As Bill_date_1, Bills_a.Bill_time From Bills_a"
               " Inner Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id"
               " Inner Join Doctors On Bills_a.Doctor_id = Doctors.Doctor_id"
               " Inner Join Customers On Bills_a.Cust_id = Customers.Cust_id"
               " Inner Join FileTypes On Customers.File_type = FileTypes.Item_id Where ")
           + Filter(inputs) + QStringLiteral(" Order By Bills_a.Contract_id, Bills_a.Contract_class_id, ")
           + ReportDayOrder(QStringLiteral("Bills_a.Bill_date")) + QStringLiteral(", Bills_a.Bill_time");
}

} // namespace Rep451
