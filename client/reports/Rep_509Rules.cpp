// The SQL text of report 509.
#include "client/reports/Rep_509Rules.h"

#include "client/reports/BillReportQueries.h"

using namespace BillReportQueries;

namespace Rep509 {

// Composes the SELECT texts of report 509 and touches no database. Sql sets its column list and
// the shared join fragments around the conditions Filter collects, so the names Bills_a and
// Bills_b in Filter must stay the tables that Sql joins. TechniciansSql stands apart and feeds the
// technician list.
QString Filter(const Inputs &inputs)
{
    ReportFilter filter(QStringLiteral("(Bills_a.Deleted = 0) "));
    filter.add(StoredDateCondition(QStringLiteral("Bills_a.Bill_date"), inputs.period.first, inputs.period.last));
    filter.addCode(QStringLiteral("Bills_b.Tech_id"), inputs.techCode);
    filter.add(PatientKindCondition(QStringLiteral("Bills_a.Bill_type"), inputs.kind));
    // Needed besides the code condition: with a blank techCode it alone keeps out lines without a
    // technician. It also fails on NULL, so a bill without lines, which the left join would keep,
    // drops out.
    filter.add(QStringLiteral("Bills_b.Tech_id>0"));
    return filter.text();
}

// Rows come out grouped by technician first, then bill type, then date. A line whose technician is
// gone from technical_b still appears, with NULL names.
QString Sql(const Inputs &inputs)
{
    return QStringLiteral("Select Bills_a.Bill_type, Bills_a.Bill_id, Bills_a.Bill_date, Bills_a.Bill_time, "
                          "Bills_a.Deleted, Bills_a.Cust_id, Customers.Cust_name, Customers.Cust_name_e, "
                          "Customers.File_id, ")
           + FileTypeNames() + QStringLiteral(", Bills_a.Doctor_id, ") + DoctorNames() + QStringLiteral(", ")
           + BillTypeNames()
           + QStringLiteral(
               ", Bills_b.Proc_id, Bills_b.Qty, Bills_b.Unit_price, Bills_b.Tech_id, technical_b.TechName_a, "
               "technical_b.TechName_e From Bills_a")
           + DoctorsJoin(QStringLiteral("Bills_a")) + BillTypesJoin(QStringLiteral("Bills_a"))
           + PatientJoin(QStringLiteral("Bills_a")) + FileTypesJoin()
           + QStringLiteral(
               " Left Join Bills_b On Bills_a.Bill_type = Bills_b.Bill_type And Bills_a.Bill_id = Bills_b.Bill_id"
               " Left Join technical_b On Bills_b.Tech_id = technical_b.Tech_id Where ")
           + Filter(inputs) + QStringLiteral(" Order By Bills_b.Tech_id, Bills_a.Bill_type, ")
           + ReportDayOrder(QStringLiteral("Bills_a.Bill_date"));
}

QString TechniciansSql()
{
    return QStringLiteral("Select technical_b.* From technical_b");
}

} // namespace Rep509
