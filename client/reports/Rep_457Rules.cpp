// Report 457's SQL text.
#include "client/reports/Rep_457Rules.h"

#include "client/reports/BillReportQueries.h"
#include "client/reports/Rep_456Rules.h"
#include "client/reports/ReportFilter.h"

namespace Rep457 {

// Joins report 456's session select with a filter that starts from the not-voided condition and is
// narrowed by the doctor and the period.
QString Sql(const ReportPeriod &period, const QString &doctorCode)
{
    ReportFilter filter(QStringLiteral("(A.Deleted = 0)"));
    filter.addCode(QStringLiteral("A.doctor_id"), doctorCode);
    // A session's date read with its invoice's adjustment (domain/billing/PeriodicSessions.h).
    const days::DateColumn sessionDate{QStringLiteral("C.Bill_date"), QStringLiteral("A.iAdjust")};
    filter.add(BillReportQueries::BoxDateCondition(sessionDate, period));
    // The sort reuses the sessionDate of the period condition, so sessions are ordered by the same
    // adjusted day they were selected by.
    return Rep456::SessionRowsSelect(false) + QStringLiteral(" Where ") + filter.text()
           + QStringLiteral(" Order By A.Doctor_id, ") + days::RealDaySql(sessionDate)
           + QStringLiteral(", C.Bill_time");
}

} // namespace Rep457
