// Report 457's SQL text.
#include "client/reports/Rep_457Rules.h"

#include "client/reports/BillReportQueries.h"
#include "client/reports/Rep_456Rules.h"
#include "client/reports/ReportFilter.h"

namespace Rep457 {

QString Sql(const ReportPeriod &period, const QString &doctorCode)
{
    ReportFilter filter(QStringLiteral("(A.Deleted = 0)"));
    filter.addCode(QStringLiteral("A.doctor_id"), doctorCode);
    filter.add(BillReportQueries::BoxDateCondition(QStringLiteral("C.Bill_date"), period));
    return Rep456::SessionRowsSelect(false) + QStringLiteral(" Where ") + filter.text()
           + QStringLiteral(" Order By A.Doctor_id, C.Bill_date, C.Bill_time");
}

} // namespace Rep457
