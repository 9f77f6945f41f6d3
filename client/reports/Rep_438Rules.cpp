// The SQL text of report 438.
#include "client/reports/Rep_438Rules.h"

#include "client/reports/CompanyReportQueries.h"
#include "client/reports/ReportFilter.h"

using namespace CompanyReportQueries;

namespace Rep438 {

// These rules turn the dialog's inputs into a refusal number, a layout and a query without
// touching a window. Refusal stops at the first failing input, and Filter feeds both forms of Sql,
// so totals and detail cover the same selection.
int Refusal(const Inputs &inputs)
{
    if (inputs.dateEmpty)
        return DateOrRange;
    if (inputs.companyCode.trimmed().isEmpty())
        return InvalidCompany;
    if (inputs.classCode.trimmed().isEmpty())
        return InvalidClass;
    return 0;
}

QString Filter(const Inputs &inputs)
{
    ReportFilter filter = StatementFilter(inputs.period);
    filter.add(CompanyCondition(inputs.companyCode));
    // A class narrows the statement only together with a company; with a blank company the class
    // code is ignored.
    if (!inputs.companyCode.trimmed().isEmpty())
        filter.add(ClassCondition(inputs.classCode));
    return filter.text();
}

ReportLayout Layout(bool totals)
{
    if (totals)
        return {QStringLiteral("Rep_438"), QStringLiteral("438"), QStringLiteral("db")};
    return {QStringLiteral("Rep_4382"), QStringLiteral("438_1"), QStringLiteral("db2")};
}

QString Sql(const Inputs &inputs)
{
    // Within a day, totals sort by bill before patient, while detail sorts by patient, then bill,
    // then line.
    if (inputs.totals)
        return BillRowsSql({}, Filter(inputs),
                           ReportDayOrder(QStringLiteral("Bills_a.Bill_date"))
                               + QStringLiteral(", Bills_a.Bill_id, Bills_a.Cust_id"));
    return BillLineRowsSql({true, false, {}}, Filter(inputs),
                           ReportDayOrder(QStringLiteral("Bills_a.Bill_date"))
                               + QStringLiteral(", Bills_a.Cust_id, Bills_a.Bill_id, Bills_b.Row_id"));
}

} // namespace Rep438
