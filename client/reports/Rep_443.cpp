// Report 443, a user's income from bills.
#include "client/reports/Rep_443.h"

#include "client/reports/Rep_443Rules.h"
#include "toolkit/TqalLookupCombo.h"

namespace {

ReportDialogSetup setup443()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("443");
    s.captionA = QStringLiteral("دخل مستخدم");
    s.size = QSize(440, 200);
    s.messages = TxBiStrings{
        {1, QStringLiteral("من فضلك أدخل التاريخ أو فترة التاريخ."), QStringLiteral("Please enter date or date range.")},
        {4, QStringLiteral("اسم المستخدم غير صحيح"), QStringLiteral("Invalid User Name")}};
    return s;
}

} // namespace

TRep443::TRep443(QWidget *parent) : TBillReportDialog(setup443(), parent)
{
    addDateRange();
    User_id = addUserList(QStringLiteral("Select User_id,User_name From secUsers "));
    addLayoutRadios();
    checkDateNotEmpty(1);
    checkUserNamed(User_id, 4);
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
