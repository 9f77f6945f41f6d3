// The SQL text of report 440.
#include "client/reports/Rep_440Rules.h"

#include "client/reports/CompanyReportQueries.h"
#include "client/reports/ReportFilter.h"

using namespace CompanyReportQueries;

namespace Rep440 {

// Refusal requires a date, an insurance company and a company, and a class only while its box is
// checked. Filter then narrows the bills by company and perhaps class, and Sql wraps it in the
// line query; the insurance code itself adds no condition.
int Refusal(const Inputs &inputs)
{
    if (inputs.dateEmpty)
        return DateOrRange;
    if (inputs.insuranceCode.trimmed().isEmpty())
        return InvalidInsurance;
    if (inputs.companyCode.trimmed().isEmpty())
        return InvalidCompany;
    if (inputs.classChecked && inputs.classCode.trimmed().isEmpty())
        return InvalidClass;
    return 0;
}

QString Filter(const Inputs &inputs)
{
    ReportFilter filter = StatementFilter(inputs.period);
    filter.add(CompanyCondition(inputs.companyCode));
    if (inputs.classChecked && !inputs.companyCode.trimmed().isEmpty())
        filter.add(ClassCondition(inputs.classCode));
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    // The line number comes last in the order so that a bill's lines keep their sequence.
    return BillLineRowsSql({true, true, QStringLiteral("InsuranceCompName")}, Filter(inputs),
                           ByCompanyOrder() + QStringLiteral(", Bills_b.Row_id"));
}

} // namespace Rep440
