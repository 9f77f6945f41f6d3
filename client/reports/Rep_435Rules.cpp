// The SQL text of report 435.
#include "client/reports/Rep_435Rules.h"

#include "client/reports/BillReportQueries.h"
#include "client/reports/ReportFilter.h"

using namespace BillReportQueries;

namespace Rep435 {

// Composes the query that lists the visits, one row per bill, with no counting in the SQL. Filter
// starts from the condition that leaves out deleted bills, so its text is never empty and can
// follow Where in Sql directly. The period and, if wanted, the clinic are added to it.
QString Filter(const Inputs &inputs)
{
    ReportFilter filter(QStringLiteral(" (Bills_a.Deleted = 0)"));
    filter.add(BoxDateCondition(QStringLiteral("Bills_a.Bill_date"), inputs.period));
    // The box decides, not the code: a clinic still selected in the list is ignored while the box
    // is unchecked.
    if (inputs.clinicChecked)
        filter.addCode(QStringLiteral("Bills_a.Clinic_id"), inputs.clinicCode);
    return filter.text();
}

// Rows are sorted by day, then clinic, then bill type, so a clinic's visits lie together within
// one day but not across the whole period.
QString Sql(const Inputs &inputs)
{
    return QStringLiteral("Select ") + BillTypeNames()
           + QStringLiteral(", Bills_a.Bill_id, Customers.File_id, Customers.Cust_name, Customers.Cust_name_e, ")
           + FileTypeNames()
           + QStringLiteral(
               ", Bills_a.Bill_date, LClinic.Name_a As CLinicNameA, LClinic.Name_e As ClinicNameE, "
               "Bills_a.Clinic_id, Doctors.Name_a As DoctorNameA, Doctors.Name_e As DoctorNamee From Bills_a")
           + PatientJoin(QStringLiteral("Bills_a")) + BillTypesJoin(QStringLiteral("Bills_a")) + FileTypesJoin()
           + ClinicJoin(QStringLiteral("Bills_a")) + DoctorsJoin(QStringLiteral("Bills_a")) + QStringLiteral(" Where ")
           + Filter(inputs) + QStringLiteral(" Order By ") + ReportDayOrder(QStringLiteral("Bills_a.Bill_date"))
           + QStringLiteral(", Bills_a.Clinic_id, Bills_a.Bill_type");
}

} // namespace Rep435
