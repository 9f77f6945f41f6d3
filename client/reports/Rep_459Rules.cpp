// The SQL text of report 459.
#include "client/reports/Rep_459Rules.h"

#include "client/reports/BillReportQueries.h"

namespace Rep459 {

// Builds the income query in two steps: Filter gathers the conditions on Bills_a, and Sql hands
// that text and the sort columns to the shared bill income select.
QString Filter(const Inputs &inputs)
{
    ReportFilter filter(QStringLiteral("(Bills_a.Deleted = 0) "));
    filter.add(StoredDateCondition(QStringLiteral("Bills_a.Bill_date"), inputs.period.first, inputs.period.last));
    filter.addCode(QStringLiteral("Bills_a.Doctor_id"), inputs.doctorCode);
    filter.add(PatientKindCondition(QStringLiteral("Bills_a.Bill_type"), inputs.kind));
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    return BillReportQueries::BillIncomeRowsSql(Filter(inputs), false,
                                                QStringLiteral("Bills_a.Doctor_id, Bills_a.Bill_type, ")
                                                    + ReportDayOrder(QStringLiteral("Bills_a.Bill_date")));
}

QString DoctorsSql()
{
    // The dialog's lookup refers to these three columns by name, so renaming one here means
    // changing the constructor of TRep459 too.
    return QStringLiteral("Select Doctor_id,Name_e,Name_a From Doctors");
}

} // namespace Rep459
