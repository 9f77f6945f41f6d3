// Report 448, statistical doctor income.
#include "client/reports/Rep_448.h"

#include "client/reports/IncomeComparisonRules.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"

namespace {

// Asks for a date pair, a patient kind and optionally one doctor, and hands these choices to
// Rep448::Sql.
ReportDialogSetup setup448()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("448");
    s.captionA = QStringLiteral("تقرير احصائى ايرادات طبيب");
    s.size = QSize(440, 300);
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1),
                             {2, QStringLiteral("من فضلك حدد الطبيب."), QStringLiteral("Please specify the Doctor.")}};
    return s;
}

} // namespace

TRep448::TRep448(QWidget *parent) : TReportDialog(setup448(), parent)
{
    addDatePair(1, true);
    // Both dates empty are refused before the doctor is looked at.
    addCheck([this] { DatePair->period(); });
    addPatientKind();
    // The list has to exist before the check box, which is built on it and on message 2 of the
    // setup.
    Doctor_id = addDoctorList();
    cbDoctor =
        addLookupCheckBox(QStringLiteral("cbDoctor"), QStringLiteral("Doctor"), QStringLiteral("الطبيب"), Doctor_id, 2);
}

QString TRep448::buildSql(const ReportPeriod &period)
{
    // The list's value is passed even while cbDoctor is unchecked; the flag before it tells
    // whether the doctor counts.
    return Rep448::Sql({period, PatientKindRadios->kind(), cbDoctor->Checked(), Doctor_id->Data()});
}

void PrintRep448(TvelTabSheet *page)
{
    OpenReportDialog<TRep448>(page, QStringLiteral("Rep_448"));
}
