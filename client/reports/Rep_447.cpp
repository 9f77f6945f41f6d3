// Report 447, statistical funds income.
#include "client/reports/Rep_447.h"

#include "client/reports/IncomeComparisonRules.h"

namespace {

// Builds a dialog from a date range and a patient-kind choice, and hands both values to
// Rep447::Sql for the query text.
ReportDialogSetup setup447()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("447");
    s.captionA = QStringLiteral("تقرير احصائى ايرادات");
    s.size = QSize(440, 220);
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1)};
    return s;
}

} // namespace

TRep447::TRep447(QWidget *parent) : TReportDialog(setup447(), parent)
{
    addDateRange();
    // This number matches the one given to DateOrRange in setup447, so the two must change
    // together.
    checkDateNotEmpty(1);
    addPatientKind();
}

QString TRep447::buildSql(const ReportPeriod &period)
{
    return Rep447::Sql({period, PatientKindRadios->kind()});
}

void PrintRep447(TvelTabSheet *page)
{
    OpenReportDialog<TRep447>(page, QStringLiteral("Rep_447"));
}
