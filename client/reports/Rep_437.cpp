// Report 437, statistical clinic income.
#include "client/reports/Rep_437.h"

#include "client/reports/IncomeComparisonRules.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"

namespace {

// The dialog collects a date range, a patient kind and an optional clinic, and buildSql passes
// their current state with the given period to Rep437::Sql.
ReportDialogSetup setup437()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("437");
    s.captionA = QStringLiteral("تقرير احصائى ايرادات العيادة");
    s.size = QSize(440, 280);
    // Number 1 is what the constructor gives checkDateNotEmpty and 2 what it gives the clinic box,
    // so renumbering must be done in both places.
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1), ReportMessages::Clinic(2)};
    return s;
}

} // namespace

TRep437::TRep437(QWidget *parent) : TReportDialog(setup437(), parent)
{
    addDateRange();
    checkDateNotEmpty(1);
    addPatientKind();
    Clinic_id = addClinicList();
    cbClinic = addClinicCheckBox(Clinic_id, 2);
}

QString TRep437::buildSql(const ReportPeriod &period)
{
    return Rep437::Sql({period, PatientKindRadios->kind(), cbClinic->Checked(), Clinic_id->Data()});
}

void PrintRep437(TvelTabSheet *page)
{
    OpenReportDialog<TRep437>(page, QStringLiteral("Rep_437"));
}
