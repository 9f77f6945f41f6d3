// Report 442, the companies' income.
#include "client/reports/Rep_442.h"

#include "client/reports/Rep_442Rules.h"

namespace {

// The dialog has a date pair as its only input, refuses it through Rep442::Refusal and builds the
// query from the given period.
ReportDialogSetup setup442()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("442");
    s.captionA = QStringLiteral("ايرادات دخل شركات");
    s.size = QSize(440, 200);
    s.messages = CompanyReportMessages({3});
    s.builtInLayout = CompanyBuiltInLayout(QStringLiteral("442"));
    return s;
}

} // namespace

TRep442::TRep442(QWidget *parent) : TCompanyReportDialog(setup442(), parent)
{
    addDatePair(3, true);
    // One filled date is enough to pass; only two empty edits are refused.
    checkRefusal([this] { return Rep442::Refusal({bothDatesEmpty(), {}}); }, {});
}

QString TRep442::buildSql(const ReportPeriod &period)
{
    // The flag is a plain false because Filter reads only the period.
    return Rep442::Sql({false, period});
}

void PrintRep442(TvelTabSheet *page)
{
    OpenReportDialog<TRep442>(page, QStringLiteral("Rep_442"));
}
