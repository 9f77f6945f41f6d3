// What the SQL texts of the company, insurance and claims reports share,
// without a window: the texts of their lists (contracts, the classes of a
// contract, insurance companies and the contracts of one insurance company),
// the fixed start of the company statements' filters, the row shapes of the
// bills of contracted companies (one row per bill, or one per bill line with
// its service), and the refusals of their inputs by message number.
#pragma once

#include "client/reports/ReportFilter.h"
#include "client/reports/ReportTitles.h"

#include <QString>

namespace CompanyReportQueries {

// The messages these dialogs share, by their numbers.
enum Message {
    InvalidCompany = 1, // "Invalid company."
    InvalidClass = 2, // "Invalid company class name."
    DateOrRange = 3, // "Please enter date or date range."
    InvalidInsurance = 4, // "Invalid Insurance Company."
};

// Every contract: "Select Contract_id,Contract_Name_a,Contract_Name_e From company_Contracts ".
QString CompanyListSql();
// The contracts of one insurance company; `insuranceCode` is a list code,
// written as a number (quoted when it is none).
QString CompaniesOfInsuranceSql(const QString &insuranceCode);
// The classes of the contract of list code `contractCode` (none when it is
// blank).
QString ClassListSql(const QString &contractCode);
QString InsuranceListSql();

// "(Bills_a.Bill_type=2)and (Deleted=0)And (Bills_A.co_disc>0)": company
// bills in force that the company shares in.
QString CompanyStatementStart();

// The start of the statements' filters (438, 440, 441): the company bills
// in force that the company shares in, then the date-range box's condition on
// Bills_a.Bill_date.
ReportFilter StatementFilter(const ReportPeriod &period);

// "Bills_a.Contract_id > 0" without a company, "Bills_a.Contract_id = <code>"
// with one.
QString CompanyCondition(const QString &companyCode);
// "Bills_a.Contract_Class_id = <code>"; empty without a class.
QString ClassCondition(const QString &classCode);

// What a row of the bill shapes carries beside the bill.
struct BillColumns
{
    bool billDate = false; // Bills_a.Bill_date
    bool insurance = false; // the contract's IC_id and its insurance company's names
    QString insuranceNames; // the names' prefix: "InsuranceName" or "InsuranceCompName"
};

// One row per company bill of `filter` with its patient, contract, class and
// (when asked) insurance company.
QString BillRowsSql(const BillColumns &columns, const QString &filter, const QString &orderBy);
// One row per line of the company bills of `filter`, with the bill's patient,
// contract and class, the line's discounts, quantity and unit price, its
// Total_Cost (Qty x Unit_price) and its service's names and list cost.
QString BillLineRowsSql(const BillColumns &columns, const QString &filter, const QString &orderBy);

// The order of company, class, bill date, patient and bill.
QString ByCompanyOrder();

} // namespace CompanyReportQueries
