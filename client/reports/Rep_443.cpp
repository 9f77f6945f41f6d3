// Report 443, a user's income from bills.
#include "client/reports/Rep_443.h"

#include "client/reports/Rep_443Rules.h"
#include "toolkit/TqalLookupCombo.h"

// The shared bill dialog supplies the inputs, here filled with the user list. buildSql reads the
// company choice once and uses it for both layout and query, so dataset and columns match.
TRep443::TRep443(QWidget *parent)
    : TBillReportDialog(UserIncomeSetup(QStringLiteral("443"), QStringLiteral("دخل مستخدم")), parent)
{
    User_id = addUserIncomeInputs(Rep443::UsersSql());
}

QString TRep443::buildSql(const ReportPeriod &period)
{
    const bool company = companyLayout();
    useLayout(Rep443::Layout(company));
    return Rep443::Sql({period, User_id->Data(), company});
}

void PrintRep443(TvelTabSheet *page)
{
    OpenReportDialog<TRep443>(page, QStringLiteral("Rep_443"));
}
