// Report 417, clinics revenue chart.
#include "client/reports/Rep_417.h"

#include "client/reports/IncomeComparisonRules.h"

namespace {

ReportDialogSetup setup417()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("417");
    s.captionA = QStringLiteral("مقارنة إيرادات العيادات");
    s.size = QSize(440, 340);
    s.provider = QStringLiteral("Rep_417"); // the list has a provider of its own
    s.messages = TxBiStrings{
        ReportMessages::DateOrRange(1),
        {2, QStringLiteral("من فضلك اختر أكثر من عيادة للمقارنة."), QStringLiteral("Please select more than one clinic to compare.")},
        {3, QStringLiteral("Name_a"), QStringLiteral("Name_e")},
        {4, QStringLiteral("لا توجد سجلات للعيادات."), QStringLiteral("No records for clinics.")}};
    return s;
}

} // namespace

TRep417::TRep417(QWidget *parent)
    : TChartReportDialog(setup417(), QStringLiteral("Rep_417Doc"), Rep417::ListSql(), parent)
{
    addDateRange();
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
