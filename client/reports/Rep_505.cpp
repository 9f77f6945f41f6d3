// The statement of a company claim.
#include "client/reports/Rep_505.h"

#include "client/core/CommonClient.h"
#include "client/reports/PrintUnit.h"
#include "client/reports/ReportFilter.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/dataset/ClientDataSet.h"

QString Rep505::Sql(int dateFrom, int dateTo, int adjust, int contractId, std::optional<int> claimId, bool english)
{
    // The category of a line: 1 consultations (group 1), 3 medicine (group
    // 15), 2 every other group of a real service, those the centre adds
    // after the seeded ones included.
    static const QString category = QStringLiteral(
        "Case When p.Group_id = 1 Then 1 When p.Group_id = 15 Then 3 When p.Group_id > 1 Then 2 Else 0 End");
    QStringList sums;
    for (int n = 1; n <= 3; ++n) {
        const QString when = QStringLiteral("Case When %1 = %2 Then ").arg(category).arg(n);
        sums << QStringLiteral("Sum(%1b.Qty * b.Unit_price Else 0 End) As Gross%2").arg(when).arg(n)
             << QStringLiteral("Sum(%1b.Co_disc Else 0 End) As Co_disc%2").arg(when).arg(n)
             << QStringLiteral("Sum(%1b.Pat_disc Else 0 End) As Pat_disc%2").arg(when).arg(n);
    }
    QStringList columns{QStringLiteral("Cust_id"), QStringLiteral("Cust_Name")};
    for (int n = 1; n <= 3; ++n)
        columns << QStringLiteral("Gross%1, Co_disc%1, Pat_disc%1").arg(n)
                << QStringLiteral("Gross%1 - Co_disc%1 - Pat_disc%1 As Pat_Cost%1").arg(n)
                << QStringLiteral("Gross%1 - Co_disc%1 As after_Cost%1").arg(n);
    columns << QStringLiteral("Gross1 + Gross2 + Gross3 As TotalGross")
            << QStringLiteral("(Gross1 - Co_disc1) + (Gross2 - Co_disc2) + (Gross3 - Co_disc3) As PBear")
            << QStringLiteral("(Gross1 + Gross2 + Gross3) - ((Gross1 - Co_disc1) + (Gross2 - Co_disc2) + "
                              "(Gross3 - Co_disc3)) As ReqFrComp");
    const QString first = english ? QStringLiteral("c.Cust_name_e") : QStringLiteral("c.Cust_name");
    const QString second = english ? QStringLiteral("c.Cust_name") : QStringLiteral("c.Cust_name_e");
    QString where =
        QStringLiteral("(a.Bill_type = 2) And (a.Deleted = 0) And ")
        + StoredDaysCondition({QStringLiteral("a.Bill_date"), QStringLiteral("a.iAdjust")}, dateFrom, dateTo, adjust)
        + QStringLiteral(" And (a.Contract_id = %1)").arg(contractId);
    if (claimId)
        where += QStringLiteral(" And (a.Claim_id = %1)").arg(*claimId);
    return QStringLiteral("Select %1\r\nFrom (Select a.Cust_id, Max(Case When IsNull(%2, '') = '' Then IsNull(%3, '') "
                          "Else %2 End) As Cust_Name,\r\n  %4\r\nFrom Bills_a a\r\n"
                          "  Inner Join Bills_b b On (b.Bill_type = a.Bill_type) And (b.Bill_id = a.Bill_id)\r\n"
                          "  Inner Join Proc_b p On p.Proc_id = b.Proc_id\r\n"
                          "  Left Join Customers c On c.Cust_id = a.Cust_id\r\n"
                          "Where %5\r\nGroup By a.Cust_id) t\r\nOrder By Cust_Name, Cust_id")
        .arg(columns.join(QStringLiteral(", ")), first, second, sums.join(QStringLiteral(",\r\n  ")), where);
}

namespace {

class TRep505 : public TPrintUnit
{
public:
    TRep505() { bind(QStringLiteral("db"), db); }

    void run(int dateFrom, int dateTo, int adjust, int claimId, const QString &companyNameE,
             const QString &companyNameA, int contractId)
    {
        if (!open(db, QStringLiteral("Rep_505"), Rep505::Sql(dateFrom, dateTo, adjust, contractId, claimId, !arabic())))
            return;
        const QString contract = QStringLiteral("Contract_id=%1").arg(contractId);
        const int companyId =
            RemoteDLookup(QStringLiteral("Company_Contracts"), QStringLiteral("Company_id"), contract).toInt();
        const int icId = RemoteDLookup(QStringLiteral("Company_Contracts"), QStringLiteral("IC_id"), contract).toInt();
        auto name = [](const char *table, const char *key, int id, const char *column) {
            const QString value = RemoteDLookup(QString::fromLatin1(table), QString::fromLatin1(column),
                                                QStringLiteral("%1=%2").arg(QLatin1String(key)).arg(id))
                                      .toString();
            return value == QStringLiteral("0") ? QString() : value; // no row answers "0"
        };
        if (!load(QStringLiteral("505"), -1))
            return;
        for (int i = 1; i <= 5; ++i)
            m_report.setTextVariable(QStringLiteral("Aud%1").arg(i), SetupData.Audit_1[size_t(i)]);
        m_report.setVariable(QStringLiteral("_Claimid"), QString::number(claimId));
        m_report.setVariable(QStringLiteral("_DateFrom"), QString::number(dateFrom));
        m_report.setVariable(QStringLiteral("_DateTo"), QString::number(dateTo));
        m_report.setTextVariable(QStringLiteral("_CompanyNameA"), companyNameA);
        m_report.setTextVariable(QStringLiteral("_CompanyNameE"), companyNameE);
        m_report.setTextVariable(QStringLiteral("_CompanyA"), name("Company", "Company_id", companyId, "Name_a"));
        m_report.setTextVariable(QStringLiteral("_CompanyE"), name("Company", "Company_id", companyId, "Name_e"));
        m_report.setTextVariable(QStringLiteral("_ICNameA"), name("InsuranceCompany", "IC_id", icId, "Name_a"));
        m_report.setTextVariable(QStringLiteral("_ICNameE"), name("InsuranceCompany", "IC_id", icId, "Name_e"));
        if (prepare())
            preview();
    }

    ClientDataSet db;
};

} // namespace

void PrintRep505(int dateFrom, int dateTo, int adjust, int claimId, const QString &companyNameE,
                 const QString &companyNameA, int contractId)
{
    if (!HasPermission(u"Rep_505", u"Open"))
        return;
    TRep505 unit;
    unit.run(dateFrom, dateTo, adjust, claimId, companyNameE, companyNameA, contractId);
}
