// Report 436, clinics total income.
#include "client/reports/Rep_436.h"

#include "client/reports/Rep_436Rules.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"

namespace {

// Shows the dialog for clinic income, with a date range, a patient kind and a clinic list switched
// by a check box. buildSql reads them all at preview time and leaves every decision about them to
// Rep436::Sql.
ReportDialogSetup setup436()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("436");
    s.captionA = QStringLiteral("اجمالى الدخل اليومى للعيادات");
    s.size = QSize(440, 280);
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1), ReportMessages::Clinic(2)};
    return s;
}

} // namespace

TRep436::TRep436(QWidget *parent) : TBillReportDialog(setup436(), parent)
{
    addDateRange();
    checkDateNotEmpty(1);
    addPatientKind();
    Clinic_id = addClinicList();
    cbClinic = addClinicCheckBox(Clinic_id, 2);
}

QString TRep436::buildSql(const ReportPeriod &period)
{
    // The order is that of the members of Inputs: period, kind, box, clinic code. The code is
    // passed even when the box is unchecked.
    return Rep436::Sql({period, PatientKindRadios->kind(), cbClinic->Checked(), Clinic_id->Data()});
}

void PrintRep436(TvelTabSheet *page)
{
    OpenReportDialog<TRep436>(page, QStringLiteral("Rep_436"));
}
