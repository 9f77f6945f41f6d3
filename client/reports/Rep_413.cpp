// Report 413, a user's daily income.
#include "client/reports/Rep_413.h"

#include "client/reports/Rep_413Rules.h"
#include "common/CurrentAccount.h"
#include "toolkit/TqalLookupCombo.h"

namespace {

// Runs the dialog of a report on one user's vouchers: the constructor adds the inputs and their
// checks, beforeOpen preselects a user, and buildSql hands the period and the chosen code to
// Rep413::Sql. The message numbers 1 and 2 given here are the ones the constructor's checks refer
// to, so they must change together.
ReportDialogSetup setup413()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("413");
    s.captionA = QStringLiteral("الإيراد اليومي للمستخدم");
    s.size = QSize(440, 200);
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1), ReportMessages::User(2)};
    return s;
}

} // namespace

TRep413::TRep413(QWidget *parent) : TBillReportDialog(setup413(), parent)
{
    addDateRange();
    User_id = addUserList(Rep413::UsersSql());
    addTimeText(QStringLiteral("TransTimeStr"), QStringLiteral("Trans_time"));
    checkDateNotEmpty(1);
    checkLookupChosen(User_id, 2);
    focusOnOkPress(User_id);
}

void TRep413::beforeOpen(bool &cancel)
{
    // The base class's opening step runs first, so the user chosen here is the one that stands.
    TBillReportDialog::beforeOpen(cancel);
    User_id->setData(QString::number(CurrentUser.User_id));
}

QString TRep413::buildSql(const ReportPeriod &period)
{
    return Rep413::Sql({period, User_id->Data()});
}

QString TRep413::titleBoxText() const
{
    return User_id->currentText();
}

void PrintRep413(TvelTabSheet *page)
{
    OpenReportDialog<TRep413>(page, QStringLiteral("Rep_413"));
}
