// Report 414, a doctor's daily income.
#include "client/reports/Rep_414.h"

#include "client/reports/Rep_414Rules.h"
#include "toolkit/TqalLookupCombo.h"

namespace {

// Runs the dialog of a report on one doctor's vouchers: the constructor adds a date pair, the
// patient kind, the doctor list and a check on the doctor, and buildSql passes the three choices
// to Rep414::Sql. The number 2 of the doctor message is the one that check refers to.
ReportDialogSetup setup414()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("414");
    s.captionA = QStringLiteral("الإيراد اليومي للطبيب");
    s.size = QSize(440, 280);
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1), ReportMessages::Doctor(2)};
    return s;
}

} // namespace

TRep414::TRep414(QWidget *parent) : TBillReportDialog(setup414(), parent)
{
    addDatePair(1, true);
    addPatientKind();
    Doctor_id = addDoctorList();
    addTimeText(QStringLiteral("TransTimeStr"), QStringLiteral("Trans_time"));
    checkLookupChosen(Doctor_id, 2);
    focusOnOkPress(Doctor_id);
}

QString TRep414::buildSql(const ReportPeriod &period)
{
    // The values follow the field order of Rep414::Inputs, so a field added there must be added
    // here in the same place.
    return Rep414::Sql({period, PatientKindRadios->kind(), Doctor_id->Data()});
}

QString TRep414::titleBoxText() const
{
    return Doctor_id->currentText();
}

void PrintRep414(TvelTabSheet *page)
{
    OpenReportDialog<TRep414>(page, QStringLiteral("Rep_414"));
}
