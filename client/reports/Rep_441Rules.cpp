// The SQL text of report 441.
#include "client/reports/Rep_441Rules.h"

#include "client/reports/CompanyReportQueries.h"
#include "client/reports/ReportFilter.h"

using namespace CompanyReportQueries;

namespace Rep441 {

// Refusal checks the inputs, Filter chooses between the insurance company and one company, and Sql
// asks for bill rows in company order.
int Refusal(const Inputs &inputs)
{
    if (inputs.dateEmpty)
        return DateOrRange;
    if (inputs.insuranceCode.trimmed().isEmpty())
        return InvalidInsurance;
    if (inputs.companyChecked && inputs.companyCode.trimmed().isEmpty())
        return InvalidCompany;
    return 0;
}

QString Filter(const Inputs &inputs)
{
    ReportFilter filter = StatementFilter(inputs.period);
    // With insurance 7, company 12 and the box unchecked, 7 is the condition and 12 is ignored;
    // checked, 12 alone is used.
    if (!inputs.companyChecked)
        filter.add(QStringLiteral(" InsuranceCompany.IC_id =") + ReportCodeText(inputs.insuranceCode));
    // A checked box with a blank company lands here too, though Refusal turns that down.
    if (!inputs.companyChecked || inputs.companyCode.trimmed().isEmpty())
        filter.add(QStringLiteral("(Bills_a.Contract_id > 0)"));
    else
        filter.add(CompanyCondition(inputs.companyCode));
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    return BillRowsSql({true, true, QStringLiteral("InsuranceName")}, Filter(inputs), ByCompanyOrder());
}

} // namespace Rep441
