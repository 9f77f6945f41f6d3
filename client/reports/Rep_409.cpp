// Report 409, the bills of normal patients.
#include "client/reports/Rep_409.h"

#include "client/reports/Rep_409Rules.h"
#include "client/reports/ReportDialogRules.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"

namespace {

// Sets up and opens the dialog that asks for a period and a class of normal patients. The setup is
// passed to the base constructor, the TRep409 constructor then adds the inputs, and buildSql joins
// the period it is given with the chosen class to make the query text.
ReportDialogSetup setup409()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("409");
    s.captionA = QStringLiteral("المعاملات للمرضى العاديين خلال فترة");
    s.size = QSize(440, 230);
    // The 1 matches checkDateNotEmpty(1) in the constructor; keep the two numbers equal.
    s.messages = TxBiStrings{ReportMessages::DateRange(1)};
    return s;
}

} // namespace

TRep409::TRep409(QWidget *parent) : TBillReportDialog(setup409(), parent)
{
    addDateRange();
    Class_id = addLookup(QStringLiteral("Class_id"), QStringLiteral("Class"), QStringLiteral("الفئة"),
                         ReportDialogRules::NormalClassesSql(), QStringLiteral("Class_id"), QStringLiteral("Name_e"),
                         QStringLiteral("Name_a"));
    cbShowDeleted = addShowDeleted(QStringLiteral("ShowDeleted"));
    addTimeText(QStringLiteral("BillTimeStr"), QStringLiteral("Bill_time"));
    addCost();
    checkDateNotEmpty(1);
    focusOnOkPress(Class_id);
}

QString TRep409::buildSql(const ReportPeriod &period)
{
    // With no class chosen the code is blank and the bills of all normal classes are listed.
    return Rep409::Sql({period, Class_id->Data()});
}

void PrintRep409(TvelTabSheet *page)
{
    OpenReportDialog<TRep409>(page, QStringLiteral("Rep_409"));
}
