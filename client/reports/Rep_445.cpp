// Report 445, a user's funds income.
#include "client/reports/Rep_445.h"

#include "client/reports/Rep_445Rules.h"
#include "toolkit/TqalLookupCombo.h"

namespace {

ReportDialogSetup setup445()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("445");
    s.captionA = QStringLiteral("ايراد مستخدم");
    s.size = QSize(440, 200);
    s.messages = TxBiStrings{
        {1, QStringLiteral("من فضلك أدخل التاريخ أو فترة التاريخ."), QStringLiteral("Please enter date or date range.")},
        {4, QStringLiteral("اسم المستخدم غير صحيح"), QStringLiteral("Invalid User Name")}};
    return s;
}

} // namespace

TRep445::TRep445(QWidget *parent) : TBillReportDialog(setup445(), parent)
{
    addDateRange();
    User_id = addUserList(QStringLiteral("Select User_id,User_name From secUsers"));
    addLayoutRadios();
    checkDateNotEmpty(1);
    checkUserNamed(User_id, 4);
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
