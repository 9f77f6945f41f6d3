// The SQL text of report 410.
#include "client/reports/Rep_410Rules.h"

#include "client/reports/ReportFilter.h"

namespace Rep410 {

// Builds the query for contracted patients. Filter picks one of three scopes, all contracts, one
// contract or one class of it, and Sql places the result behind its Where.
QString Filter(const Inputs &inputs)
{
    ReportFilter filter;
    // Returns before the class is looked at: a class code has a meaning just within its contract,
    // so one left without a company is dropped. A code of spaces counts as blank.
    if (inputs.companyCode.trimmed().isEmpty())
        return filter.add(QStringLiteral("Customer_Contracts.Contract_id > 0")).text();
    filter.add(QStringLiteral("Customer_Contracts.Contract_id = ") + ReportCodeText(inputs.companyCode));
    // Company 12 with class 3 gives both conditions; company 12 alone gives the first.
    if (!inputs.classCode.trimmed().isEmpty())
        filter.add(QStringLiteral("Customer_Contracts.Contract_Class_id = ") + ReportCodeText(inputs.classCode));
    return filter.text();
}

// Rows start from Customer_Contracts, so a patient with two contracts is listed once under each.
// Contract_Classes is joined on contract and class together; on the class alone, a row could pick
// up another company's class names.
QString Sql(const Inputs &inputs)
{
    return QStringLiteral(
               "Select Customer_Contracts.Cust_id, Customers.Cust_name, Customers.Cust_name_e, FileTypes.Name_a As "
               "FileTypeA, FileTypes.Name_e As FileTypeE, Customers.File_id, Customer_Contracts.Contract_id, "
               "company_Contracts.Contract_Name_a, company_Contracts.Contract_Name_e, Customer_Contracts.Contract_Class_id "
               "As Class_id, Contract_Classes.Name_a As ClassNameA, Contract_Classes.Name_e As ClassNameE, "
               "Customer_Contracts.Contract_Card_id As Card_id, Customers.Reg_date, Customers.Phone, Customers.National_id, "
               "LNational.Name_a As NationalityA, LNational.Name_e As NationalityE From Customer_Contracts"
               " Left Join Customers On Customer_Contracts.Cust_id = Customers.Cust_id"
               " Left Join LNational On Customers.National_id = LNational.Item_id"
               " Left Join company_Contracts On Customer_Contracts.Contract_id = company_Contracts.Contract_id"
               " Left Join Contract_Classes On Customer_Contracts.Contract_id = Contract_Classes.Contract_id"
               " And Customer_Contracts.Contract_Class_id = Contract_Classes.Class_id"
               " Left Join FileTypes On Customers.File_type = FileTypes.Item_id Where ")
           + Filter(inputs)
           + QStringLiteral(
               " Order By Customer_Contracts.Contract_id, Customer_Contracts.Contract_Class_id, Customers.File_id");
}

} // namespace Rep410
