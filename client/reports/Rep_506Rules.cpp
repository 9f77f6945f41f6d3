// The SQL text of report 506.
#include "client/reports/Rep_506Rules.h"

#include "client/reports/CompanyReportQueries.h"
#include "client/reports/ReportFilter.h"

namespace Rep506 {

// Checks the inputs and turns them into a filter, a layout and one of two queries. `Sql` starts
// both queries from the same contract columns and joins, then adds either classes or special
// service costs, the shared `Filter` and the order. `Refusal` should come first, since `Filter`
// does not test for an empty code. A code of blanks counts as empty, and the code of an unchecked
// box is ignored.
int Refusal(const Inputs &inputs)
{
    if (inputs.insuranceChecked && inputs.insuranceCode.trimmed().isEmpty())
        return CompanyReportQueries::InvalidInsurance;
    if (inputs.companyChecked && inputs.companyCode.trimmed().isEmpty())
        return CompanyReportQueries::InvalidCompany;
    return 0;
}

QString Filter(const Inputs &inputs)
{
    // The base condition is there even with both boxes unchecked, so the WHERE in `Sql` is never
    // left empty.
    ReportFilter filter(QStringLiteral("([Company].[Is_active] <>0) and ([company_Contracts].[Is_active]<>0)"));
    if (inputs.insuranceChecked)
        filter.add(QStringLiteral("([company_Contracts].[IC_id]=") + ReportCodeText(inputs.insuranceCode) + u')');
    // The code chosen in the company list is compared with the contract's id, not with Company_id,
    // so a company with several contracts is narrowed to one.
    if (inputs.companyChecked)
        filter.add(QStringLiteral("([company_Contracts].[Contract_id]=") + ReportCodeText(inputs.companyCode) + u')');
    return filter.text();
}

// Only the template differs; provider and dataset name are the same for both.
ReportLayout Layout(bool classes)
{
    return {QStringLiteral("Rep_506"), classes ? QStringLiteral("506_1") : QStringLiteral("506_2"),
            QStringLiteral("db2")};
}

namespace {

// The company, its contract and the contract's insurance company.
const QString Contracts = QStringLiteral(
    "Select [Company].[Company_id], [Company].[Name_a] As companyNameA, [Company].[Name_e] As CompanyNameE, "
    "[company_Contracts].[Contract_id], [company_Contracts].[Contract_Name_a], [company_Contracts].[Contract_Name_e], "
    "[company_Contracts].[Date_Start], [company_Contracts].[Date_Stop], [company_Contracts].[HasSpecialCost], "
    "[company_Contracts].[IC_id], [company_Contracts].[Is_active], [InsuranceCompany].[Name_a] As InsNameA, "
    "[InsuranceCompany].[Name_e] As InsNameE");

// The left join keeps a contract without an insurance company, with null names. A company without
// a contract does not survive, because `Filter` demands an active contract and null fails that
// test.
const QString ContractJoins = QStringLiteral(
    " From [Company] Left Join [company_Contracts] On [Company].[Company_id] = [company_Contracts].[Company_id]"
    " Left Join [InsuranceCompany] On [company_Contracts].[IC_id] = [InsuranceCompany].[IC_id]");

// Ends without a comma; each query appends its own further sort keys, starting with one.
const QString Order = QStringLiteral("  order by [company_Contracts].[IC_id],[company_Contracts].[Contract_id]");

} // namespace

QString Sql(const Inputs &inputs)
{
    // One row per class of each contract; a contract without classes still gives one row, with
    // null class columns.
    if (inputs.classes)
        return Contracts
               + QStringLiteral(", [Contract_Classes].[Class_id], [Contract_Classes].[Name_a] As ClassNameA, "
                                "[Contract_Classes].[Name_e] As ClassNameE, [Contract_Classes].[Day_Coverage], "
                                "[Contract_Classes].[Max_Day_Bear], [Contract_Classes].[IsMaxDayBear], "
                                "[Contract_Classes].[Must_pay], [Contract_Classes].[Year_Coverage], "
                                "[Contract_Classes].[Chronic_Year_Coverage]")
               + ContractJoins
               + QStringLiteral(" Left Join [Contract_Classes] On [company_Contracts].[Contract_id] = "
                                "[Contract_Classes].[Contract_id]")
               + QStringLiteral("  Where ") + Filter(inputs) + Order + QStringLiteral(",[Contract_Classes].[Class_id]");
    // One row per special cost of each contract, or a single row with null costs when it has none.
    // Cost is the contract's price and ProcCost the service's own, so both can be shown together.
    return Contracts
           + QStringLiteral(
               ", [Contract_Service_Cost].[Group_id], [Contract_Service_Cost].[Proc_id], "
               "[Contract_Service_Cost].[Cost], [Proc_a].[Name_a] As GroupNameA, [Proc_a].[Name_e] As "
               "GroupNameE, [Proc_b].[Name_a] As ProcNameA, [Proc_b].[Name_e] As ProcNAmeE, [Proc_b].[Cost] "
               "As ProcCost")
           + ContractJoins
           + QStringLiteral(
               " Left Join [Contract_Service_Cost] On [company_Contracts].[Contract_id] = "
               "[Contract_Service_Cost].[Contract_id] Left Join [Proc_a] On [Contract_Service_Cost].[Group_id] "
               "= [Proc_a].[Item_id] Left Join [Proc_b] On [Contract_Service_Cost].[Proc_id] = [Proc_b].[Proc_id]")
           + QStringLiteral("  Where ") + Filter(inputs) + Order
           + QStringLiteral(",[Contract_Service_Cost].[Group_id],[Contract_Service_Cost].[Proc_id]");
}

} // namespace Rep506
