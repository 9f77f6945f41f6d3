// Report 458, the company claims statement.
#include "client/reports/Rep_458.h"

#include "client/core/CommonClient.h"
#include "client/reports/CompanyReportQueries.h"
#include "client/reports/ReportFilter.h"
#include "common/SetupData.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/core/VelLanguage.h"

namespace {

// Runs the claims statement dialog: the constructor lays out a date pair and a company list and
// installs the refusal check, and on Ok the one Company_id choice drives both the query and the
// printed names. The decisions sit in Rep458, which is handed plain values instead of widgets.
ReportDialogSetup setup458()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("458");
    s.captionA = QStringLiteral("كشف حساب مطالبات شركة");
    s.size = QSize(440, 200);
    // Rep458::Refusal answers with InvalidCompany or 2, the numbers these messages are built with,
    // so a code changed there must change here too.
    s.messages =
        TxBiStrings{CompanyReportMessage(CompanyReportQueries::InvalidCompany), ReportMessages::DateOrRange(2)};
    return s;
}

// The names `table` holds for the row of `criteria`, Arabic and English;
// empty when there is no such row (the look-up answers "0").
std::pair<QString, QString> namesOf(const QString &table, const QString &criteria)
{
    const auto name = [&](const QString &column) {
        const QString value = RemoteDLookup(table, column, criteria).toString();
        return value == QStringLiteral("0") ? QString() : value;
    };
    return {name(QStringLiteral("Name_a")), name(QStringLiteral("Name_e"))};
}

} // namespace

TRep458::TRep458(QWidget *parent) : TCompanyReportDialog(setup458(), parent)
{
    addDatePair(2, true);
    Company_id = addCompanyList();
    // The period is left empty because Refusal reads only the missing-date flag and the company
    // code.
    checkRefusal([this] { return Rep458::Refusal({anyDateEmpty(), {}, Company_id->Data()}); }, {});
    setFocusAfterOk(Company_id);
}

QString TRep458::buildSql(const ReportPeriod &period)
{
    return Rep458::Sql({false, period, Company_id->Data(), !Vel::AppRightToLeft()});
}

void TRep458::setVariables(Report &report, const ReportPeriod &period)
{
    // The list's value is compared with Contract_id: what the user picks is a contract, and the
    // company and insurance company are both reached through it.
    const QString contract = CodeCriteria(QStringLiteral("Contract_id"), Company_id->Data());
    const QVariant company = RemoteDLookup(QStringLiteral("company_Contracts"), QStringLiteral("Company_id"), contract);
    const QVariant insurance = RemoteDLookup(QStringLiteral("company_Contracts"), QStringLiteral("IC_id"), contract);
    Rep458::ClaimNames names;
    std::tie(names.companyA, names.companyE) =
        namesOf(QStringLiteral("company"), KeyCriteria(QStringLiteral("Company_id"), company.toInt()));
    std::tie(names.insuranceA, names.insuranceE) =
        namesOf(QStringLiteral("InsuranceCompany"), KeyCriteria(QStringLiteral("IC_id"), insurance.toInt()));
    for (size_t line = 1; line <= names.audit.size(); ++line)
        names.audit[line - 1] = SetupData.Audit_1[line];
    for (const auto &[name, expression] : Rep458::Variables(names, period))
        report.setVariable(name, expression);
}

void PrintRep458(TvelTabSheet *page)
{
    OpenReportDialog<TRep458>(page, QStringLiteral("Rep_458"));
}
