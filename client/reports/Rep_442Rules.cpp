// The SQL text of report 442.
#include "client/reports/Rep_442Rules.h"

#include "client/reports/CompanyReportQueries.h"
#include "client/reports/ReportFilter.h"

using namespace CompanyReportQueries;

namespace Rep442 {

// The only refusal is for two empty dates, and Sql puts the filtered bills in company order.
int Refusal(const Inputs &inputs)
{
    return inputs.bothDatesEmpty ? DateOrRange : 0;
}

QString Filter(const Inputs &inputs)
{
    // The condition is built here rather than by StatementFilter, with the period's first and last
    // dates compared as stored dates. A bill without a positive contract number is left out.
    return ReportFilter(QStringLiteral("(Bills_a.Bill_type=2)and (Deleted=0)"))
        .add(StoredDateCondition(QStringLiteral("Bills_a.Bill_date"), inputs.period.first, inputs.period.last))
        .add(QStringLiteral("(Bills_a.Contract_id > 0)"))
        .text();
}

QString Sql(const Inputs &inputs)
{
    return BillRowsSql({true, true, QStringLiteral("InsuranceName")}, Filter(inputs), ByCompanyOrder());
}

} // namespace Rep442
