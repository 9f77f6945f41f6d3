// Report 417, clinics revenue chart.
#include "client/reports/Rep_417.h"

#include "client/reports/IncomeComparisonRules.h"

namespace {

// Runs the dialog of a chart that compares the clinics checked in a list. It works as report 416
// does, with a date range in place of the date pair: the base class gets the list's query, and
// buildSql passes the period and the checked codes to Rep417::Sql.
ReportDialogSetup setup417()
{
    return ChartDialogSetup(QStringLiteral("417"), QStringLiteral("مقارنة إيرادات العيادات"), QSize(440, 340),
                            {QStringLiteral("من فضلك اختر أكثر من عيادة للمقارنة."),
                             QStringLiteral("Please select more than one clinic to compare.")},
                            {QStringLiteral("لا توجد سجلات للعيادات."), QStringLiteral("No records for clinics.")});
}

} // namespace

TRep417::TRep417(QWidget *parent)
    : TChartReportDialog(setup417(), QStringLiteral("Rep_417Doc"), Rep417::ListSql(), parent)
{
    addDateRange();
    // Added ahead of the check list, so the date comes first here as in report 416.
    checkDateNotEmpty(1);
    addCheckList(QStringLiteral("Clinics"), QStringLiteral("العيادات"));
}

QString TRep417::buildSql(const ReportPeriod &period)
{
    return Rep417::Sql({period, checkedCodes()});
}

void PrintRep417(TvelTabSheet *page)
{
    OpenReportDialog<TRep417>(page, QStringLiteral("Rep_417"));
}
