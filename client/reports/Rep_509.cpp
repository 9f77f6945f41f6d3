// Report 509, technician income.
#include "client/reports/Rep_509.h"

#include "client/reports/Rep_509Rules.h"
#include "toolkit/TqalLookupCombo.h"

namespace {

// Sets up the technician income dialog and builds its query. The constructor adds the date pair,
// patient kind and technician list, and `buildSql` hands their values to Rep509::Sql together with
// the period.
ReportDialogSetup setup509()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("509");
    s.captionA = QStringLiteral("الدخل اليومى للفنى");
    s.size = QSize(440, 280);
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1)};
    return s;
}

} // namespace

TRep509::TRep509(QWidget *parent) : TBillReportDialog(setup509(), parent)
{
    addDatePair(1, true);
    addPatientKind();
    Tech_id = addLookup(QStringLiteral("Tech_id"), QStringLiteral("Technician"), QStringLiteral("الفني"),
                        Rep509::TechniciansSql(), QStringLiteral("Tech_id"), QStringLiteral("TechName_e"),
                        QStringLiteral("TechName_a"));
    addDateText(QStringLiteral("billdate"), QStringLiteral("Bill_date"));
    focusOnOkPress(Tech_id);
}

QString TRep509::buildSql(const ReportPeriod &period)
{
    // The values are matched by position, so their order must follow the parameter type of
    // Rep509::Sql.
    return Rep509::Sql({period, PatientKindRadios->kind(), Tech_id->Data()});
}

QString TRep509::titleBoxText() const
{
    // Gives the name shown in the list, while the query uses the technician's code from `Data`.
    return Tech_id->currentText();
}

void PrintRep509(TvelTabSheet *page)
{
    OpenReportDialog<TRep509>(page, QStringLiteral("Rep_509"));
}
