// Report 429, the bills of company patients.
#include "client/reports/Rep_429.h"

#include "client/reports/CompanyReportQueries.h"
#include "client/reports/Rep_429Rules.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"

namespace {

// Shows the dialog for company patients' bills and turns its inputs into a query. The constructor
// creates the contract and class lists and links them, so that a change of contract refills the
// classes. On a preview buildSql passes the period and both codes to Rep429::Sql; the box for
// deleted bills takes no part in that text.
ReportDialogSetup setup429()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("429");
    s.captionA = QStringLiteral("المعاملات لمرضى الشركات خلال فترة");
    s.size = QSize(440, 260);
    s.messages = TxBiStrings{ReportMessages::DateRange(1)};
    return s;
}

} // namespace

TRep429::TRep429(QWidget *parent) : TBillReportDialog(setup429(), parent)
{
    addDateRange();
    Contract_id = addLookup(QStringLiteral("Contract_id"), QStringLiteral("Company"), QStringLiteral("الشركة"),
                            CompanyReportQueries::CompanyListSql(), QStringLiteral("Contract_id"),
                            QStringLiteral("Contract_Name_e"), QStringLiteral("Contract_Name_a"));
    Class_id = addLookup(QStringLiteral("Class_id"), QStringLiteral("Class"), QStringLiteral("الفئة"), QString(),
                         QStringLiteral("Class_id"), QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    // Both lists must exist by now. The class list was created with an empty query, and
    // ClassListSql supplies its query for the contract.
    refillClassesOnChange(Contract_id, Class_id, &CompanyReportQueries::ClassListSql);
    cbShowDeleted = addShowDeleted(QStringLiteral("ShowDeleted"));
    addTimeText(QStringLiteral("BillTimeStr"), QStringLiteral("Bill_time"));
    addCost();
    checkDateNotEmpty(1);
}

QString TRep429::buildSql(const ReportPeriod &period)
{
    // The values follow the member order of Inputs. Both codes are strings, so swapping them would
    // still compile but would filter the contract by the class code.
    return Rep429::Sql({period, Contract_id->Data(), Class_id->Data()});
}

void PrintRep429(TvelTabSheet *page)
{
    OpenReportDialog<TRep429>(page, QStringLiteral("Rep_429"));
}
