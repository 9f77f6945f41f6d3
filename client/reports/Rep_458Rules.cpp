// The SQL text and variables of report 458.
#include "client/reports/Rep_458Rules.h"

#include "client/reports/CompanyReportQueries.h"
#include "client/reports/Rep_505Rules.h"
#include "common/ClientDates.h"
#include "common/SetupData.h"
#include "platform/report/ReportExpression.h"

namespace Rep458 {

// Checks the inputs, hands them to Rep505::Sql for the query, and builds the variables as name and
// expression pairs. Sql turns the company code into a number without testing it, so Refusal has to
// turn a blank code away first.
int Refusal(const Inputs &inputs)
{
    if (inputs.dateMissing)
        return 2;
    if (inputs.companyCode.trimmed().isEmpty())
        return CompanyReportQueries::InvalidCompany;
    return 0;
}

QString Sql(const Inputs &inputs)
{
    return Rep505::Sql(inputs.period.first, inputs.period.last, SetupData.iHijriAdjust, inputs.companyCode.toInt(),
                       std::nullopt, inputs.english);
}

std::vector<std::pair<QString, QString>> Variables(const ClaimNames &names, const ReportPeriod &period)
{
    std::vector<std::pair<QString, QString>> out;
    const auto text = [&out](const QString &name, const QString &value) {
        out.emplace_back(name, ReportExpression::quoted(value));
    };
    for (int i = 0; i < 5; ++i)
        text(QStringLiteral("Aud%1").arg(i + 1), names.audit[size_t(i)]);
    text(QStringLiteral("_DateFrom"), IntDateToSlashText(period.first));
    text(QStringLiteral("_DateTo"), IntDateToSlashText(period.last));
    text(QStringLiteral("_CompanyA"), names.companyA);
    text(QStringLiteral("_CompanyE"), names.companyE);
    text(QStringLiteral("_ICNameA"), names.insuranceA);
    text(QStringLiteral("_ICNameE"), names.insuranceE);
    // Added without the text helper, so the expression is the number 0 and not a quoted string.
    out.emplace_back(QStringLiteral("_Claimid"), QStringLiteral("0"));
    // The company's names go out a second time under this pair of variables; both pairs must carry
    // the same values.
    text(QStringLiteral("_CompanyNameA"), names.companyA);
    text(QStringLiteral("_CompanyNameE"), names.companyE);
    return out;
}

} // namespace Rep458
