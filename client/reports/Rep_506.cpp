// Report 506, the general information about companies.
#include "client/reports/Rep_506.h"

#include "client/reports/CompanyReportQueries.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelRadioButton.h"

using namespace CompanyReportQueries;

namespace {

// Builds the dialog for company information and picks its query and template from the user's
// choices. The constructor adds the lists, boxes and radio buttons, and `inputs` gathers their
// state for both the refusal check and `buildSql`. The rules themselves lie in Rep506 and need no
// widgets.
ReportDialogSetup setup506()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("506");
    s.captionA = QStringLiteral("معلومات عامة عن الشركات");
    s.size = QSize(440, 230);
    s.messages = CompanyReportMessages({InvalidCompany, InvalidInsurance});
    return s;
}

} // namespace

TRep506::TRep506(QWidget *parent) : TCompanyReportDialog(setup506(), parent)
{
    IC_id = addInsuranceList();
    cbInsurance = addBoxFor(IC_id, QStringLiteral("cbInsurance"), QStringLiteral("Insurance company"),
                            QStringLiteral("شركة التأمين"));
    Company_id = addCompanyList();
    // Needs both lists, so it comes after they are created.
    companiesFollowInsurance(IC_id, Company_id);
    cbCompany = addBoxFor(Company_id, QStringLiteral("cbCompany"), QStringLiteral("Company"), QStringLiteral("الشركة"));
    std::tie(rbClasses, rbPrices) = addRadioPair(QStringLiteral("rbClasses"), QStringLiteral("Show company classes"),
                                                 QStringLiteral("عرض فئات الشركة"), QStringLiteral("rbPrices"),
                                                 QStringLiteral("Show prices "), QStringLiteral("عرض الأسعار"));
    // Each refusal code is paired with the list it concerns; `inputs` is read anew whenever the
    // check runs.
    checkRefusal([this] { return Rep506::Refusal(inputs()); },
                 {{InvalidInsurance, IC_id}, {InvalidCompany, Company_id}});
    ignoreCancelWhileDropped({Company_id});
}

Rep506::Inputs TRep506::inputs() const
{
    // The order must match the fields of Rep506::Inputs. Only `rbClasses` is read, so prices are
    // meant whenever it is not checked.
    return {cbInsurance->Checked(), IC_id->Data(), cbCompany->Checked(), Company_id->Data(), rbClasses->isChecked()};
}

QString TRep506::buildSql(const ReportPeriod &)
{
    const Rep506::Inputs in = inputs();
    // The layout and the SQL text come from the same `in`, because the two templates need
    // different columns. The period is unused.
    const ReportLayout layout = Rep506::Layout(in.classes);
    chooseLayout(layout.provider, layout.templateName, layout.reportDataset);
    return Rep506::Sql(in);
}

void PrintRep506(TvelTabSheet *page)
{
    OpenReportDialog<TRep506>(page, QStringLiteral("Rep_506"));
}
