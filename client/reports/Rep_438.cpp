// Report 438, the company statement.
#include "client/reports/Rep_438.h"

#include "client/reports/CompanyReportQueries.h"
#include "client/reports/Rep_438Rules.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelRadioButton.h"

using namespace CompanyReportQueries;

namespace {

// The dialog asks for a date range, a company, a class and a choice between totals and detail.
// Rep438::Refusal judges the inputs and its number is matched to the control it concerns; buildSql
// then sets the layout and returns the query for the same choice.
ReportDialogSetup setup438()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("438");
    s.captionA = QStringLiteral("كشف حساب شركة");
    s.size = QSize(440, 260);
    s.messages = CompanyReportMessages({InvalidCompany, InvalidClass, DateOrRange});
    return s;
}

} // namespace

TRep438::TRep438(QWidget *parent) : TCompanyReportDialog(setup438(), parent)
{
    addDateRange();
    Company_id = addCompanyList();
    Class_id = addClassList(Company_id);
    std::tie(rbTotals, rbDetail) =
        addRadioPair(QStringLiteral("rbTotals"), QStringLiteral("Totals"), QStringLiteral("إجمالي"),
                     QStringLiteral("rbDetail"), QStringLiteral("Detail"), QStringLiteral("تفصيلي"));
    // The list pairs each number Refusal can return with its control. The period stays empty here
    // because Refusal reads only the date flag and the two codes.
    checkRefusal(
        [this] {
            return Rep438::Refusal({dateBoxEmpty(), {}, Company_id->Data(), Class_id->Data()});
        },
        {{DateOrRange, DateRange}, {InvalidCompany, Company_id}, {InvalidClass, Class_id}});
    ignoreOkWhileDropped({Company_id, Class_id});
    ignoreCancelWhileDropped({Company_id, Class_id});
    focusOnOkPress(Class_id);
    setFocusAfterOk(Company_id);
}

QString TRep438::buildSql(const ReportPeriod &period)
{
    // The choice is read once, so the dataset picked by Layout and the columns picked by Sql
    // cannot differ.
    const bool totals = rbTotals->isChecked();
    const ReportLayout layout = Rep438::Layout(totals);
    chooseLayout(layout.provider, layout.templateName, layout.reportDataset, CompanyBuiltInLayout(layout.templateName));
    return Rep438::Sql({false, period, Company_id->Data(), Class_id->Data(), totals});
}

void PrintRep438(TvelTabSheet *page)
{
    OpenReportDialog<TRep438>(page, QStringLiteral("Rep_438"));
}
