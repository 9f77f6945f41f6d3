// The SQL text of report 436.
#include "client/reports/Rep_436Rules.h"

#include "client/reports/BillReportQueries.h"

namespace Rep436 {

// Composes the conditions for the income rows and hands them to the shared BillIncomeRowsSql,
// which writes the statement. The filter starts with the condition on deleted bills, so it is
// never empty.
QString Filter(const Inputs &inputs)
{
    ReportFilter filter(QStringLiteral("(Bills_a.Deleted = 0) "));
    filter.add(StoredDateCondition(QStringLiteral("Bills_a.Bill_date"), inputs.period.first, inputs.period.last));
    if (inputs.clinicChecked)
        filter.addCode(QStringLiteral("Bills_a.Clinic_id"), inputs.clinicCode);
    filter.add(PatientKindCondition(QStringLiteral("Bills_a.Bill_type"), inputs.kind));
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    // Clinic and bill type come before the day, so each clinic's rows stay together over the whole
    // period.
    return BillReportQueries::BillIncomeRowsSql(Filter(inputs), true,
                                                QStringLiteral("Bills_a.Clinic_id, Bills_a.Bill_type, ")
                                                    + ReportDayOrder(QStringLiteral("Bills_a.Bill_date")));
}

} // namespace Rep436
