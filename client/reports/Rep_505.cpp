// The statement of a company claim.
#include "client/reports/Rep_505.h"

#include "client/core/CommonClient.h"
#include "client/reports/PrintUnit.h"
#include "client/reports/Rep_505Rules.h"
#include "client/reports/ReportFilter.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/dataset/ClientDataSet.h"

namespace {

// Prints a company claim from one dataset and a set of report variables. `run` opens the rows,
// follows the contract to its company and insurance company, loads the template, fills the
// variables and previews. The variables are set between `load` and `prepare`, so the prepared
// pages can use them.
class TRep505 : public TPrintUnit
{
public:
    TRep505() { bind(QStringLiteral("db"), db); }

    void run(int dateFrom, int dateTo, int adjust, int claimId, const QString &companyNameE,
             const QString &companyNameA, int contractId)
    {
        // The claim number is passed in every case, so the optional claim filter of the SQL text
        // applies here; the language decides which patient name is preferred.
        if (!open(db, QStringLiteral("Rep_505"), Rep505::Sql(dateFrom, dateTo, adjust, contractId, claimId, !arabic())))
            return;
        const QString contract = KeyCriteria(QStringLiteral("Contract_id"), contractId);
        // The contract's row gives both ids, and each id then leads to a name in its own table. A
        // value that isn't a number becomes id 0 through `toInt`.
        const int companyId =
            RemoteDLookup(QStringLiteral("Company_Contracts"), QStringLiteral("Company_id"), contract).toInt();
        const int icId = RemoteDLookup(QStringLiteral("Company_Contracts"), QStringLiteral("IC_id"), contract).toInt();
        auto name = [](const char *table, const char *key, int id, const char *column) {
            const QString value = RemoteDLookup(QString::fromLatin1(table), QString::fromLatin1(column),
                                                KeyCriteria(QLatin1String(key), id))
                                      .toString();
            return value == QStringLiteral("0") ? QString() : value; // no row answers "0"
        };
        if (!load(QStringLiteral("505"), -1))
            return;
        // Entries 1 to 5 of `Audit_1` are read and entry 0 is skipped, so the array needs at least
        // six entries.
        for (int i = 1; i <= 5; ++i)
            m_report.setTextVariable(QStringLiteral("Aud%1").arg(i), SetupData.Audit_1[size_t(i)]);
        m_report.setVariable(QStringLiteral("_Claimid"), QString::number(claimId));
        m_report.setVariable(QStringLiteral("_DateFrom"), QString::number(dateFrom));
        m_report.setVariable(QStringLiteral("_DateTo"), QString::number(dateTo));
        // These names are the caller's, while _CompanyA and _CompanyE below are looked up from the
        // contract; the two pairs may differ.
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
