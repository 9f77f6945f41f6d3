// Report 435, patient visits in clinics.
#include "client/reports/Rep_435.h"

#include "client/reports/Rep_435Rules.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"

namespace {

// Shows the dialog for visits per clinic, with a date range and a clinic list switched by a check
// box. buildSql passes the period, the state of the box and the list's code to Rep435::Sql, which
// decides whether the code counts.
ReportDialogSetup setup435()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("435");
    s.captionA = QStringLiteral("عدد زيارات المرضى للعيادات");
    s.size = QSize(440, 200);
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1), ReportMessages::Clinic(2)};
    return s;
}

} // namespace

TRep435::TRep435(QWidget *parent) : TBillReportDialog(setup435(), parent)
{
    addDateRange();
    checkDateNotEmpty(1);
    Clinic_id = addClinicList();
    // The list must be created first, as the box is tied to it; 2 is the number of the clinic
    // message in setup435.
    cbClinic = addClinicCheckBox(Clinic_id, 2);
}

QString TRep435::buildSql(const ReportPeriod &period)
{
    return Rep435::Sql({period, cbClinic->Checked(), Clinic_id->Data()});
}

void PrintRep435(TvelTabSheet *page)
{
    OpenReportDialog<TRep435>(page, QStringLiteral("Rep_435"));
}
