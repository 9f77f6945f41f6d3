// Report 441, the insurance company statement.
#include "client/reports/Rep_441.h"

#include "client/reports/CompanyReportQueries.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"

using namespace CompanyReportQueries;

namespace {

// The dialog takes a date range, an insurance company and, with a box checked, one company. One
// inputs method serves both the refusal check and buildSql, and the box's state travels beside the
// company code because the rules decide from it which code counts.
ReportDialogSetup setup441()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("441");
    s.captionA = QStringLiteral("كشف حساب شركة تأمين");
    s.size = QSize(440, 230);
    s.messages = CompanyReportMessages({InvalidCompany, DateOrRange, InvalidInsurance});
    s.builtInLayout = CompanyBuiltInLayout(QStringLiteral("441"));
    return s;
}

} // namespace

TRep441::TRep441(QWidget *parent) : TCompanyReportDialog(setup441(), parent)
{
    addDateRange();
    IC_id = addInsuranceList();
    Company_id = addCompanyList();
    companiesFollowInsurance(IC_id, Company_id);
    cbCompany = addBoxFor(Company_id, QStringLiteral("cbCompany"), QStringLiteral("Company"), QStringLiteral("الشركة"));
    // A blank company is refused only while its box is checked; unchecked, the same blank list is
    // accepted. The empty period does not matter, as Refusal never reads it.
    checkRefusal([this] { return Rep441::Refusal(inputs({})); },
                 {{DateOrRange, DateRange}, {InvalidInsurance, IC_id}, {InvalidCompany, Company_id}});
    ignoreCancelWhileDropped({Company_id});
}

Rep441::Inputs TRep441::inputs(const ReportPeriod &period) const
{
    return {dateBoxEmpty(), period, IC_id->Data(), cbCompany->Checked(), Company_id->Data()};
}

QString TRep441::buildSql(const ReportPeriod &period)
{
    return Rep441::Sql(inputs(period));
}

void PrintRep441(TvelTabSheet *page)
{
    OpenReportDialog<TRep441>(page, QStringLiteral("Rep_441"));
}
