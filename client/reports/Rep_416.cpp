// Report 416, doctors revenue chart.
#include "client/reports/Rep_416.h"

#include "client/reports/IncomeComparisonRules.h"

namespace {

ReportDialogSetup setup416()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("416");
    s.captionA = QStringLiteral("مقارنة إيرادات الأطباء");
    s.size = QSize(440, 360);
    s.provider = QStringLiteral("Rep_416"); // the list has a provider of its own
    s.messages = TxBiStrings{
        ReportMessages::DateOrRange(1),
        {2, QStringLiteral("من فضلك اختر أكثر من طبيب للمقارنة."), QStringLiteral("Please select more than one doctor to compare.")},
        {3, QStringLiteral("Name_a"), QStringLiteral("Name_e")},
        {4, QStringLiteral("لا توجد سجلات للأطباء."), QStringLiteral("No records for doctors.")}};
    return s;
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
