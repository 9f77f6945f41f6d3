// The SQL text and variables of report 458.
#include "client/reports/Rep_458Rules.h"

#include "client/reports/CompanyReportQueries.h"
#include "client/reports/ReportFilter.h"
#include "client/shared/ClientDates.h"
#include "platform/report/ReportExpression.h"

namespace Rep458 {

int Refusal(const Inputs &inputs)
{
    if (inputs.dateMissing)
        return 2;
    if (inputs.companyCode.trimmed().isEmpty())
        return CompanyReportQueries::InvalidCompany;
    return 0;
}

namespace {

// The service groups of the three categories.
constexpr std::array<std::pair<int, int>, 3> Categories{{{1, 1}, {2, 14}, {15, 15}}};

QString inCategory(int category)
{
    const auto [from, to] = Categories[size_t(category - 1)];
    return from == to ? QStringLiteral("Proc_b.Group_id = %1").arg(from)
                      : QStringLiteral("Proc_b.Group_id Between %1 And %2").arg(from).arg(to);
}

// The inner sums of one category: Gross, Co_disc and Pat_disc.
QString categorySums(int category)
{
    const QString when = QStringLiteral("Sum(Case When ") + inCategory(category) + QStringLiteral(" Then ");
    const QString n = QString::number(category);
    return when + QStringLiteral("Bills_b.Qty * Bills_b.Unit_price Else 0 End) As Gross") + n + QStringLiteral(", ")
         + when + QStringLiteral("Bills_b.Co_disc Else 0 End) As Co_disc") + n + QStringLiteral(", ")
         + when + QStringLiteral("Bills_b.Pat_disc Else 0 End) As Pat_disc") + n;
}

// "t.Gross1 - t.Co_disc1" and the like for each category, joined by `op`.
QString acrossCategories(const QString &term, const QString &op)
{
    QStringList terms;
    for (int c = 1; c <= 3; ++c)
        terms << QString(term).replace(u'#', QString::number(c));
    return terms.join(op);
}

} // namespace

QString Sql(const Inputs &inputs)
{
    QString outer = QStringLiteral("Select t.Cust_id, t.Cust_Name");
    for (int c = 1; c <= 3; ++c) {
        const QString n = QString::number(c);
        outer += QStringLiteral(", t.Gross#, t.Co_disc#, t.Pat_disc#, t.Gross# - t.Co_disc# - t.Pat_disc# As Pat_Cost#, "
                                "t.Gross# - t.Co_disc# As after_Cost#")
                     .replace(u'#', n);
    }
    const QString gross = acrossCategories(QStringLiteral("t.Gross#"), QStringLiteral(" + "));
    const QString bear = acrossCategories(QStringLiteral("(t.Gross# - t.Co_disc#)"), QStringLiteral(" + "));
    outer += QStringLiteral(", ") + gross + QStringLiteral(" As TotalGross, ") + bear + QStringLiteral(" As PBear, (")
           + gross + QStringLiteral(") - (") + bear + QStringLiteral(") As ReqFrComp");

    QString sql = outer + QStringLiteral(" From (Select Bills_a.Cust_id, Customers.Cust_name As Cust_Name");
    for (int c = 1; c <= 3; ++c)
        sql += QStringLiteral(", ") + categorySums(c);
    sql += QStringLiteral(
        " From Bills_a Inner Join Bills_b On Bills_a.Bill_type = Bills_b.Bill_type And Bills_a.Bill_id = Bills_b.Bill_id"
        " Left Join Proc_b On Bills_b.Proc_id = Proc_b.Proc_id"
        " Left Join Customers On Bills_a.Cust_id = Customers.Cust_id"
        " Where (Bills_a.Bill_type = 2) And (Bills_a.Deleted = 0) And (Bills_a.Bill_date Between @1 And @2)"
        " And (Bills_a.Contract_id = @3) Group By Bills_a.Cust_id, Customers.Cust_name) t Order By t.Cust_id");
    return sql.replace(QStringLiteral("@1"), QString::number(inputs.period.first))
        .replace(QStringLiteral("@2"), QString::number(inputs.period.last))
        .replace(QStringLiteral("@3"), ReportCodeText(inputs.companyCode));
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
    out.emplace_back(QStringLiteral("_Claimid"), QStringLiteral("0"));
    text(QStringLiteral("_CompanyNameA"), names.companyA);
    text(QStringLiteral("_CompanyNameE"), names.companyE);
    return out;
}

} // namespace Rep458
