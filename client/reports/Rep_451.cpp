// Report 451, bills release.
#include "client/reports/Rep_451.h"

#include "client/reports/Rep_451Rules.h"

namespace {

// Collects a date range and a patient kind for Rep451::Sql, and adds BillTimeStr as the text form
// of the bill's time.
ReportDialogSetup setup451()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("451");
    s.captionA = QStringLiteral("اصدار فواتير");
    s.size = QSize(440, 220);
    return s;
}

} // namespace

TRep451::TRep451(QWidget *parent) : TBillReportDialog(setup451(), parent)
{
    addDateRange();
    addPatientKind();
    // Bill_time must stay among the columns of Rep451::Sql, because BillTimeStr is made from it.
    addTimeText(QStringLiteral("BillTimeStr"), QStringLiteral("Bill_time"));
}

QString TRep451::buildSql(const ReportPeriod &period)
{
    return Rep451::Sql({period, PatientKindRadios->kind()});
}

void PrintRep451(TvelTabSheet *page)
{
    OpenReportDialog<TRep451>(page, QStringLiteral("Rep_451"));
}
