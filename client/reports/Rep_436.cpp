// Report 436, clinics total income.
#include "client/reports/Rep_436.h"

#include "client/reports/Rep_436Rules.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"

namespace {

ReportDialogSetup setup436()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("436");
    s.captionA = QStringLiteral("اجمالى الدخل اليومى للعيادات");
    s.size = QSize(440, 280);
    s.messages = TxBiStrings{
        {1, QStringLiteral("من فضلك أدخل التاريخ أو فترة التاريخ."), QStringLiteral("Please enter date or date range.")},
        {2, QStringLiteral("من فضلك حدد العيادة."), QStringLiteral("Please specify the clinic.")}};
    return s;
}

} // namespace

TRep436::TRep436(QWidget *parent) : TBillReportDialog(setup436(), parent)
{
    addDateRange();
    addPatientKind();
    Clinic_id = addLookup(QStringLiteral("Clinic_id"), QStringLiteral("Clinic"), QStringLiteral("العيادة"),
                          QStringLiteral("Select Item_id,Name_a,Name_e From LClinic"), QStringLiteral("Item_id"),
                          QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    cbClinic = addCheckBox(QStringLiteral("cbClinic"), QStringLiteral("Clinic"), QStringLiteral("العيادة"), Clinic_id);
    cbClinic->setChecked(false);
    Clinic_id->setEnabled(false);
    checkDateNotEmpty(1);
    checkLookupChosenWhenChecked(cbClinic, Clinic_id, 2);
}

QString TRep436::buildSql(const ReportPeriod &period)
{
    return Rep436::Sql({period, PatientKindRadios->kind(), cbClinic->Checked(), Clinic_id->Data()});
}

void PrintRep436(TvelTabSheet *page)
{
    OpenReportDialog<TRep436>(page, QStringLiteral("Rep_436"));
}
