// The SQL text of report 415.
#include "client/reports/Rep_415Rules.h"

#include "client/reports/BillReportQueries.h"
#include "client/reports/ReportFilter.h"

namespace Rep415 {

// Builds the filter of one clinic's undeleted vouchers of types 0 and 1 and wraps it in the shared
// voucher income query. A change to the columns belongs in that query and reaches report 414 as
// well.
QString Filter(const Inputs &inputs)
{
    ReportFilter filter(QStringLiteral("(Vouchers.Trans_type In (0,1)) And (Vouchers.Deleted = 0)"));
    filter.add(BillReportQueries::BoxDateCondition(QStringLiteral("Vouchers.Trans_date"), inputs.period));
    filter.addCode(QStringLiteral("Vouchers.Clinic_id"), inputs.clinicCode);
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    return BillReportQueries::VoucherIncomeRowsSql(Filter(inputs));
}

} // namespace Rep415
