// Report 415, a clinic's daily income in detail.
#include "client/reports/Rep_415.h"

#include "client/reports/Rep_415Rules.h"
#include "toolkit/TqalLookupCombo.h"

namespace {

// Runs the dialog of a report on one clinic's vouchers: the constructor adds a date range and the
// clinic list with a check on each, and buildSql passes the period and the clinic's code to
// Rep415::Sql. The checks find their texts by the message numbers set here.
ReportDialogSetup setup415()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("415");
    s.captionA = QStringLiteral("الإيراد اليومي للعيادة تفصيلي");
    s.size = QSize(440, 200);
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1), ReportMessages::Clinic(2)};
    return s;
}

} // namespace

TRep415::TRep415(QWidget *parent) : TBillReportDialog(setup415(), parent)
{
    addDateRange();
    Clinic_id = addClinicList();
    addTimeText(QStringLiteral("TransTimeStr"), QStringLiteral("Trans_time"));
    checkDateNotEmpty(1);
    checkLookupChosen(Clinic_id, 2);
    focusOnOkPress(Clinic_id);
}

QString TRep415::buildSql(const ReportPeriod &period)
{
    // The code goes into the query, while titleBoxText takes the same list's visible text for the
    // title.
    return Rep415::Sql({period, Clinic_id->Data()});
}

QString TRep415::titleBoxText() const
{
    return Clinic_id->currentText();
}

void PrintRep415(TvelTabSheet *page)
{
    OpenReportDialog<TRep415>(page, QStringLiteral("Rep_415"));
}
