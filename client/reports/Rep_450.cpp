// Report 450, the company bills.
#include "client/reports/Rep_450.h"

#include "client/reports/Rep_450Rules.h"
#include "toolkit/TqalLookupCombo.h"

namespace {

// Offers a company list and builds the query from its value alone; a blank value gives the bills
// of every company.
ReportDialogSetup setup450()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("450");
    s.captionA = QStringLiteral("فواتير الشركة");
    s.size = QSize(440, 170);
    return s;
}

} // namespace

TRep450::TRep450(QWidget *parent) : TCompanyReportDialog(setup450(), parent)
{
    Company_id = addCompanyList();
}

QString TRep450::buildSql(const ReportPeriod &)
{
    // The period is ignored, because the company is the query's only input.
    return Rep450::Sql({Company_id->Data()});
}

void PrintRep450(TvelTabSheet *page)
{
    OpenReportDialog<TRep450>(page, QStringLiteral("Rep_450"));
}
