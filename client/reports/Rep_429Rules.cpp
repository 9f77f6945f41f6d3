// The SQL text of report 429.
#include "client/reports/Rep_429Rules.h"

#include "client/reports/BillReportQueries.h"
#include "client/reports/ReportFilter.h"

using namespace BillReportQueries;

namespace Rep429 {

// Composes the query for company patients' bills: Filter collects the conditions and Sql sets them
// behind the joins. The bill type condition is added whatever the inputs, so the text after Where
// is never empty. Contract and class are tested on Customer_Contracts, so the filter only works in
// a statement that joins that table, as Sql does.
QString Filter(const Inputs &inputs)
{
    ReportFilter filter;
    filter.add(BoxDateCondition(QStringLiteral("Bill_date"), inputs.period));
    filter.add(QStringLiteral("Bill_type=2"));
    filter.addCode(QStringLiteral("Customer_Contracts.Contract_id"), inputs.companyCode);
    filter.addCode(QStringLiteral("Customer_Contracts.Contract_Class_id"), inputs.classCode);
    return filter.text();
}

// The membership is joined on patient and contract together: for a patient with contracts 5 and 8,
// a bill under 5 meets only the membership in 5, where a join on the patient alone would repeat
// the bill. NetCost takes both discounts off: 100 less 20 and 5 is 75.
QString Sql(const Inputs &inputs)
{
    return QStringLiteral("Select Bills_a.Bill_type, Bills_a.Cust_id, Bills_a.Bill_date, Bills_a.Bill_time, ")
           + BillTypeNames() + QStringLiteral(", Bills_a.Bill_id, ") + DoctorNames()
           + QStringLiteral(", Customers.Cust_name, Customers.Cust_name_e, Customers.File_id, ") + FileTypeNames()
           + QStringLiteral(", Bills_a.Total_Cost - Bills_a.Co_disc - Bills_a.Pat_disc As NetCost, Bills_a.Deleted "
                            "From Bills_a")
           + DoctorsJoin(QStringLiteral("Bills_a")) + BillTypesJoin(QStringLiteral("Bills_a"))
           + QStringLiteral(" Left Join DutyTypes On Bills_a.Duty_type = DutyTypes.Item_id"
                            " Left Join Customer_Contracts On Bills_a.Cust_id = Customer_Contracts.Cust_id"
                            " And Bills_a.Contract_id = Customer_Contracts.Contract_id")
           + PatientJoin(QStringLiteral("Bills_a")) + FileTypesJoin() + QStringLiteral(" Where ") + Filter(inputs)
           + QStringLiteral(" Order By Bills_a.Bill_time Desc");
}

} // namespace Rep429
