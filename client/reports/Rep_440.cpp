// Report 440, the beneficiary statement of an insurance company.
#include "client/reports/Rep_440.h"

#include "client/reports/CompanyReportQueries.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"

using namespace CompanyReportQueries;

namespace {

// The dialog gathers a date range, an insurance company, one of its companies and an optional
// class. The private inputs method reads the controls for both the refusal check and buildSql, so
// what is checked and what is queried come from the same fields.
ReportDialogSetup setup440()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("440");
    s.captionA = QStringLiteral("كشف حساب مستفيد شركة تأمين");
    s.size = QSize(440, 260);
    s.messages = CompanyReportMessages({InvalidCompany, InvalidClass, DateOrRange, InvalidInsurance});
    s.builtInLayout = CompanyBuiltInLayout(QStringLiteral("440"));
    return s;
}

} // namespace

TRep440::TRep440(QWidget *parent) : TCompanyReportDialog(setup440(), parent)
{
    addDateRange();
    IC_id = addInsuranceList();
    Company_id = addCompanyList();
    companiesFollowInsurance(IC_id, Company_id);
    Class_id = addClassList(Company_id);
    cbClass = addBoxFor(Class_id, QStringLiteral("cbClass"), QStringLiteral("Class"), QStringLiteral("الفئة"));
    // The lists must be assigned before this call, which takes their pointers. The check passes an
    // empty period, since Refusal looks only at the date flag, the codes and the class box.
    checkRefusal(
        [this] { return Rep440::Refusal(inputs({})); },
        {{DateOrRange, DateRange}, {InvalidInsurance, IC_id}, {InvalidCompany, Company_id}, {InvalidClass, Class_id}});
    ignoreOkWhileDropped({Company_id, Class_id});
    ignoreCancelWhileDropped({Company_id, Class_id});
    setFocusAfterOk(Company_id);
}

Rep440::Inputs TRep440::inputs(const ReportPeriod &period) const
{
    // The values follow the field order of Rep440::Inputs; swapping the insurance and company
    // codes would still compile.
    return {dateBoxEmpty(), period, IC_id->Data(), Company_id->Data(), cbClass->Checked(), Class_id->Data()};
}

QString TRep440::buildSql(const ReportPeriod &period)
{
    return Rep440::Sql(inputs(period));
}

void PrintRep440(TvelTabSheet *page)
{
    OpenReportDialog<TRep440>(page, QStringLiteral("Rep_440"));
}
