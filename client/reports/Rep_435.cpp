// Report 435, patient visits in clinics.
#include "client/reports/Rep_435.h"

#include "client/reports/Rep_435Rules.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"

namespace {

ReportDialogSetup setup435()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("435");
    s.captionA = QStringLiteral("عدد زيارات المرضى للعيادات");
    s.size = QSize(440, 200);
    s.messages = TxBiStrings{
        {1, QStringLiteral("من فضلك أدخل التاريخ أو فترة التاريخ."), QStringLiteral("Please enter date or date range.")},
        {2, QStringLiteral("من فضلك حدد العيادة."), QStringLiteral("Please specify the clinic.")}};
    return s;
}

} // namespace

TRep435::TRep435(QWidget *parent) : TBillReportDialog(setup435(), parent)
{
    addDateRange();
    Clinic_id = addLookup(QStringLiteral("Clinic_id"), QStringLiteral("Clinic"), QStringLiteral("العيادة"),
                          QStringLiteral("Select Item_id,Name_a,Name_e From LClinic"), QStringLiteral("Item_id"),
                          QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    cbClinic = addCheckBox(QStringLiteral("cbClinic"), QStringLiteral("Clinic"), QStringLiteral("العيادة"), Clinic_id);
    cbClinic->setChecked(false);
    Clinic_id->setEnabled(false);
    checkDateNotEmpty(1);
    checkLookupChosenWhenChecked(cbClinic, Clinic_id, 2);
}

QString TRep435::buildSql(const ReportPeriod &period)
{
    return Rep435::Sql({period, cbClinic->Checked(), Clinic_id->Data()});
}

void PrintRep435(TvelTabSheet *page)
{
    OpenReportDialog<TRep435>(page, QStringLiteral("Rep_435"));
}
