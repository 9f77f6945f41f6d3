// Report 445, a user's funds income.
#include "client/reports/Rep_445.h"

#include "client/reports/Rep_445Rules.h"
#include "toolkit/TqalLookupCombo.h"

// The user list and shared inputs come from the bill dialog's helper. buildSql reads the company
// choice once, sets the matching layout and passes the same choice to the query, keeping both in
// step.
TRep445::TRep445(QWidget *parent)
    : TBillReportDialog(UserIncomeSetup(QStringLiteral("445"), QStringLiteral("ايراد مستخدم")), parent)
{
    User_id = addUserIncomeInputs(Rep445::UsersSql());
}

QString TRep445::buildSql(const ReportPeriod &period)
{
    const bool company = companyLayout();
    useLayout(Rep445::Layout(company));
    return Rep445::Sql({period, User_id->Data(), company});
}

void PrintRep445(TvelTabSheet *page)
{
    OpenReportDialog<TRep445>(page, QStringLiteral("Rep_445"));
}
