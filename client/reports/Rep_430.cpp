// Report 430, the vouchers of contracted patients.
#include "client/reports/Rep_430.h"

#include "client/reports/CompanyReportQueries.h"
#include "client/reports/Rep_430Rules.h"
#include "toolkit/TqalLookupCombo.h"

namespace {

// Adds a contract list and a class list to the shared receipts dialog and queries the vouchers
// with them. The base class gathers the inputs it owns; buildSql completes them with the two codes
// and passes them to Rep430::Sql. All of this runs inside guardedSql, so reading the inputs is
// covered by it as well as composing the text.
ReportDialogSetup setup430()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("430");
    s.captionA = QStringLiteral("الحركات المالية لمرضى الشركات");
    s.size = QSize(480, 400);
    s.messages = TxBiStrings{ReportMessages::DateRange(1)};
    return s;
}

} // namespace

TRep430::TRep430(QWidget *parent)
    : TReceiptsDialog(setup430(),
                      {{0, QStringLiteral("Collecting slip"), QStringLiteral("سند قبض")},
                       {1, QStringLiteral("Outlay slip"), QStringLiteral("سند صرف")},
                       {2, QStringLiteral("Adjustment"), QStringLiteral("تسوية")}},
                      parent)
{
    PatientName->nameField = QStringLiteral("Cust_name");
    Contract_id = addLookup(QStringLiteral("Contract_id"), QStringLiteral("Company"), QStringLiteral("الشركة"),
                            CompanyReportQueries::CompanyListSql(), QStringLiteral("Contract_id"),
                            QStringLiteral("Contract_Name_e"), QStringLiteral("Contract_Name_a"));
    Class_id = addLookup(QStringLiteral("Class_id"), QStringLiteral("Class"), QStringLiteral("الفئة"), QString(),
                         QStringLiteral("Class_id"), QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    // Both lists are created before they are linked. The class query is Rep430's own, and the
    // field names given to the class list above have to match the columns it selects.
    refillClassesOnChange(Contract_id, Class_id, &Rep430::ClassesSql);
    addShowDeletedLast();
    focusOnOkPress(Class_id);
}

QString TRep430::buildSql(const ReportPeriod &period)
{
    // The lambda holds the period by reference, so it may only be run during this call and must
    // not be kept.
    return guardedSql([&] {
        // The codes are set after this call because it delivers the whole structure; anything
        // assigned earlier would be overwritten.
        ReceiptsInputs inputs = receiptsInputs(period);
        inputs.companyCode = Contract_id->Data();
        inputs.contractClassCode = Class_id->Data();
        return Rep430::Sql(inputs);
    });
}

void PrintRep430(TvelTabSheet *page)
{
    OpenReportDialog<TRep430>(page, QStringLiteral("Rep_430"));
}
