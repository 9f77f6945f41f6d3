// Report 416, doctors revenue chart.
#include "client/reports/Rep_416.h"

#include "client/reports/IncomeComparisonRules.h"

namespace {

// Runs the dialog of a chart that compares the doctors checked in a list. The setup carries two
// texts of its own, one for too few doctors checked and one for no doctors to list; the
// constructor passes the list's query to the base class, and buildSql passes the period and the
// checked codes to Rep416::Sql.
ReportDialogSetup setup416()
{
    return ChartDialogSetup(QStringLiteral("416"), QStringLiteral("مقارنة إيرادات الأطباء"), QSize(440, 360),
                            {QStringLiteral("من فضلك اختر أكثر من طبيب للمقارنة."),
                             QStringLiteral("Please select more than one doctor to compare.")},
                            {QStringLiteral("لا توجد سجلات للأطباء."), QStringLiteral("No records for doctors.")});
}

} // namespace

TRep416::TRep416(QWidget *parent)
    : TChartReportDialog(setup416(), QStringLiteral("Rep_416A"), Rep416::ListSql(), parent)
{
    addDatePair(1, true);
    // Both dates empty are refused before the list is looked at.
    addCheck([this] { DatePair->period(); });
    addCheckList(QStringLiteral("Doctors"), QStringLiteral("الأطباء"));
}

QString TRep416::buildSql(const ReportPeriod &period)
{
    return Rep416::Sql({period, checkedCodes()});
}

void PrintRep416(TvelTabSheet *page)
{
    OpenReportDialog<TRep416>(page, QStringLiteral("Rep_416"));
}
