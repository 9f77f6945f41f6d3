// The SQL text of report 409.
#include "client/reports/Rep_409Rules.h"

#include "client/reports/BillReportQueries.h"
#include "client/reports/ReportFilter.h"

using namespace BillReportQueries;

namespace Rep409 {

// Builds the query for the bills of normal patients: Filter turns the period and class into
// conditions, and Sql sets them behind its Where.
QString Filter(const Inputs &inputs)
{
    ReportFilter filter;
    filter.add(BoxDateCondition(QStringLiteral("Bill_date"), inputs.period));
    // This condition is added whatever the inputs are, so the text after Where is not empty even
    // without a class.
    filter.add(QStringLiteral("Bill_type=1"));
    filter.addCode(QStringLiteral("Customers.Class_id"), inputs.classCode);
    return filter.text();
}

// Filter names Customers.Class_id, so the patient join must stay even if the patient columns go.
// NetCost takes both discounts off: 100 - 60 - 10 gives 30.
QString Sql(const Inputs &inputs)
{
    return QStringLiteral("Select Bills_a.Bill_type, Bills_a.Cust_id, Bills_a.Bill_date, Bills_a.Bill_time, ")
           + BillTypeNames() + QStringLiteral(", Bills_a.Bill_id, Customers.Cust_name, Customers.File_id, ")
           + FileTypeNames()
           + QStringLiteral(", Bills_a.Total_Cost - Bills_a.Co_disc - Bills_a.Pat_disc As NetCost, Bills_a.Deleted "
                            "From Bills_a")
           + BillTypesJoin(QStringLiteral("Bills_a"))
           + QStringLiteral(" Left Join DutyTypes On Bills_a.Duty_type = DutyTypes.Item_id")
           + PatientJoin(QStringLiteral("Bills_a")) + FileTypesJoin() + QStringLiteral(" Where ") + Filter(inputs)
           + QStringLiteral(" Order By Bills_a.Bill_time Desc");
}

} // namespace Rep409
