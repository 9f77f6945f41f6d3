// Report 459, doctors income.
#include "client/reports/Rep_459.h"

#include "client/reports/Rep_459Rules.h"
#include "toolkit/TqalLookupCombo.h"

namespace {

// Puts a date pair, a patient kind choice and a doctor list on the dialog and passes what they
// hold to Rep459::Sql. The doctor list serves twice: its code narrows the bills and its text
// becomes the title.
ReportDialogSetup setup459()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("459");
    s.captionA = QStringLiteral("تقرير دخل الأطباء");
    s.size = QSize(440, 280);
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1)};
    return s;
}

} // namespace

TRep459::TRep459(QWidget *parent) : TBillReportDialog(setup459(), parent)
{
    addDatePair(1, true);
    addPatientKind();
    Doctor_id =
        addLookup(QStringLiteral("Doctor_id"), QStringLiteral("Doctor"), QStringLiteral("الطبيب"), Rep459::DoctorsSql(),
                  QStringLiteral("Doctor_id"), QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    addDateText(QStringLiteral("BillDate"), QStringLiteral("Bill_date"));
    focusOnOkPress(Doctor_id);
}

QString TRep459::buildSql(const ReportPeriod &period)
{
    // Inputs is filled by position, so this order must follow its declaration: period, kind,
    // doctor code.
    return Rep459::Sql({period, PatientKindRadios->kind(), Doctor_id->Data()});
}

QString TRep459::titleBoxText() const
{
    return Doctor_id->currentText();
}

void PrintRep459(TvelTabSheet *page)
{
    OpenReportDialog<TRep459>(page, QStringLiteral("Rep_459"));
}
