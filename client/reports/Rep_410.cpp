// Report 410, the patients of contracted companies.
#include "client/reports/Rep_410.h"

#include "client/reports/Rep_410Rules.h"
#include "toolkit/TqalLookupCombo.h"

namespace {

// Sets up and opens the dialog for the patients of contracted companies, with a company list and a
// class list whose codes buildSql passes on.
ReportDialogSetup setup410()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("410");
    s.captionA = QStringLiteral("قوائم مرضى الشركات");
    s.size = QSize(440, 200);
    return s;
}

} // namespace

TRep410::TRep410(QWidget *parent) : TCompanyReportDialog(setup410(), parent)
{
    Company_id = addCompanyList();
    // The class list is tied to the company list, so Company_id must be created first.
    Class_id = addClassList(Company_id);
    ignoreOkWhileDropped({Company_id, Class_id});
    ignoreCancelWhileDropped({Company_id, Class_id});
    focusOnOkPress(Class_id);
}

// The period is ignored, as this dialog adds no date range.
QString TRep410::buildSql(const ReportPeriod &)
{
    return Rep410::Sql({Company_id->Data(), Class_id->Data()});
}

void PrintRep410(TvelTabSheet *page)
{
    OpenReportDialog<TRep410>(page, QStringLiteral("Rep_410"));
}
