// The SQL text of report 414.
#include "client/reports/Rep_414Rules.h"

#include "client/reports/BillReportQueries.h"

namespace Rep414 {

// Builds the filter of one doctor's undeleted vouchers and hands it to the voucher income query
// that report 415 uses too. Unlike that report, it passes the first and last dates separately and
// adds a condition on the patient kind.
QString Filter(const Inputs &inputs)
{
    ReportFilter filter(QStringLiteral("(Vouchers.Trans_type In (0,1)) And (Vouchers.Deleted = 0)"));
    filter.add(StoredDateCondition(QStringLiteral("Vouchers.Trans_date"), inputs.period.first, inputs.period.last));
    filter.addCode(QStringLiteral("Vouchers.Doctor_id"), inputs.doctorCode);
    filter.add(PatientKindCondition(QStringLiteral("Vouchers.Bill_type"), inputs.kind));
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    return BillReportQueries::VoucherIncomeRowsSql(Filter(inputs));
}

} // namespace Rep414
