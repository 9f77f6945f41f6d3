// What the SQL texts of the company, insurance and claims reports share.
#include "client/reports/CompanyReportQueries.h"

#include "client/reports/BillReportQueries.h"

namespace CompanyReportQueries {

// Builds the SQL texts of the company reports from small pieces and runs none of them. The
// condition functions give the parts of a filter; the two row builders take a finished filter and
// an order and put them behind a shared set of patient, class and contract columns and joins. The
// same BillColumns steers those columns and joins, so the two have to be changed together.
QString CompanyListSql()
{
    return QStringLiteral("Select Contract_id,Contract_Name_a,Contract_Name_e From company_Contracts ");
}

QString CompaniesOfInsuranceSql(const QString &insuranceCode)
{
    return QStringLiteral("Select Contract_id,Contract_Name_a,Contract_Name_e From company_Contracts where (IC_id =")
           + ReportCodeText(insuranceCode) + u')';
}

QString ClassListSql(const QString &contractCode)
{
    return BillReportQueries::ContractClassesSql(
        QStringLiteral("Select Class_id,Name_a,Name_e From Contract_Classes where Contract_id="), contractCode);
}

QString InsuranceListSql()
{
    return QStringLiteral("Select IC_id,Name_a,Name_e From InsuranceCompany");
}

QString CompanyStatementStart()
{
    return QStringLiteral("(Bills_a.Bill_type=2)and (Deleted=0)And (Bills_A.co_disc>0)");
}

ReportFilter StatementFilter(const ReportPeriod &period)
{
    ReportFilter filter(CompanyStatementStart());
    filter.add(BillReportQueries::BoxDateCondition(QStringLiteral("Bills_a.Bill_date"), period));
    return filter;
}

QString CompanyCondition(const QString &companyCode)
{
    // A code of blanks counts as no company, and the condition then still keeps out bills whose
    // contract is 0 or null.
    if (companyCode.trimmed().isEmpty())
        return QStringLiteral("Bills_a.Contract_id > 0");
    return QStringLiteral("Bills_a.Contract_id = ") + ReportCodeText(companyCode);
}

// A class number is matched together with its contract in partyJoins, so without a company
// condition this one takes in the same number under other contracts too.
QString ClassCondition(const QString &classCode)
{
    if (classCode.trimmed().isEmpty())
        return {};
    return QStringLiteral("Bills_a.Contract_Class_id = ") + ReportCodeText(classCode);
}

namespace {

// The patient and class columns of a bill row, after its number and date.
QString partyColumns()
{
    // The list ends in a comma, so a further column has to follow it.
    return QStringLiteral(
        "Bills_a.Cust_id, Customers.File_id, Customers.Cust_name As CustName, Customers.Cust_name_e As CustNameE, "
        "Bills_a.Contract_id, Bills_a.Contract_class_id, Contract_Classes.Name_a As ClassnameA, "
        "Contract_Classes.Name_e As ClassnameE, Bills_a.Claim_id, ");
}

// The contract's columns, and its insurance company's when asked.
QString contractColumns(const BillColumns &columns)
{
    QString text = QStringLiteral("company_Contracts.Company_id, company_Contracts.Contract_Name_a, "
                                  "company_Contracts.Contract_Name_e, company_Contracts.Date_Start, "
                                  "company_Contracts.Date_End");
    // These columns read InsuranceCompany, which partyJoins joins under the same flag. The prefix
    // has to be set along with it: "InsuranceName" gives the aliases InsuranceNameA and
    // InsuranceNameE.
    if (columns.insurance)
        text +=
            QStringLiteral(", company_Contracts.IC_id, InsuranceCompany.Name_a As %1A, InsuranceCompany.Name_e As %1E")
                .arg(columns.insuranceNames);
    return text;
}

QString partyJoins(const BillColumns &columns)
{
    // Left joins keep a bill whose patient, contract or class row is absent, with nulls in those
    // columns. company_Contracts comes first because the insurance join reads its IC_id.
    QString text = QStringLiteral(" Left Join company_Contracts On Bills_a.Contract_id = company_Contracts.Contract_id"
                                  " Left Join Customers On Bills_a.Cust_id = Customers.Cust_id"
                                  " Left Join Contract_Classes On Bills_a.Contract_id = Contract_Classes.Contract_id"
                                  " And Bills_a.Contract_class_id = Contract_Classes.Class_id");
    if (columns.insurance)
        text += QStringLiteral(" Left Join InsuranceCompany On company_Contracts.IC_id = InsuranceCompany.IC_id");
    return text;
}

} // namespace

// `filter` and `orderBy` both need text, as their keywords are written regardless.
QString BillRowsSql(const BillColumns &columns, const QString &filter, const QString &orderBy)
{
    return QStringLiteral("Select Bills_a.Bill_id, ")
           + (columns.billDate ? QStringLiteral("Bills_a.Bill_date, ") : QString()) + partyColumns()
           + QStringLiteral("Bills_a.Total_Cost, Bills_a.Co_disc, Bills_a.Pat_disc, ") + contractColumns(columns)
           + QStringLiteral(" From Bills_a") + partyJoins(columns) + QStringLiteral(" Where ") + filter
           + QStringLiteral(" Order By ") + orderBy;
}

// Rows start from the lines, so a bill of three lines gives three rows and a bill without lines
// none. The discounts are the line's own, so adding them over the rows does not repeat a bill's
// figure; a quantity of 3 at 50 gives a Total_Cost of 150.
QString BillLineRowsSql(const BillColumns &columns, const QString &filter, const QString &orderBy)
{
    return QStringLiteral("Select Bills_a.Bill_id, ")
           + (columns.billDate ? QStringLiteral("Bills_a.Bill_date, ") : QString()) + partyColumns()
           + contractColumns(columns)
           + QStringLiteral(
               ", Bills_b.Proc_id, Bills_b.Co_disc, Bills_b.Pat_disc, Bills_b.Qty, Bills_b.Unit_price, "
               "Bills_b.Qty * Bills_b.Unit_price As Total_Cost, Proc_b.Name_a As ProcNameA, "
               "Proc_b.Name_e As ProcNameE, Proc_b.Cost As ProcCost From Bills_b"
               " Inner Join Bills_a On Bills_b.Bill_type = Bills_a.Bill_type And Bills_b.Bill_id = Bills_a.Bill_id")
           + partyJoins(columns) + QStringLiteral(" Left Join Proc_b On Bills_b.Proc_id = Proc_b.Proc_id Where ")
           + filter + QStringLiteral(" Order By ") + orderBy;
}

QString ByCompanyOrder()
{
    return QStringLiteral("Bills_a.Contract_id, Bills_a.Contract_class_id, ")
           + ReportDayOrder(QStringLiteral("Bills_a.Bill_date")) + QStringLiteral(", Bills_a.Cust_id, Bills_a.Bill_id");
}

} // namespace CompanyReportQueries
