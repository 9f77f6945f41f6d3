// The SQL text of report 450.
#include "client/reports/Rep_450Rules.h"

#include "client/reports/CompanyReportQueries.h"
#include "client/reports/ReportFilter.h"

namespace Rep450 {

QString Filter(const Inputs &inputs)
{
    return ReportFilter(QStringLiteral("Bills_a.Deleted=0"))
        .add(CompanyReportQueries::CompanyCondition(inputs.companyCode))
        .text();
}

QString Sql(const Inputs &inputs)
{
    // The class is the bill's own under its contract; the patient is joined
    // by number alone, so a bill is one row whatever its company's members.
    return QStringLiteral(
               "Select Bills_a.Bill_id, Bills_a.Cust_id, Bills_a.Deleted, Bills_a.Contract_id, Customers.Cust_name, "
               "Customers.Cust_name_e, Customers.File_id, company_Contracts.Contract_Name_a, "
               "company_Contracts.Contract_Name_e, Bills_a.Contract_class_id, Contract_Classes.Name_a As ClassA, "
               "Contract_Classes.Name_e As ClassE, Bills_a.Bill_date, Bills_a.Total_Cost, Bills_a.Co_disc, "
               "Bills_a.Pat_disc From Bills_a"
               " Left Join Customers On Bills_a.Cust_id = Customers.Cust_id"
               " Left Join company_Contracts On Bills_a.Contract_id = company_Contracts.Contract_id"
               " Left Join Contract_Classes On Bills_a.Contract_id = Contract_Classes.Contract_id"
               " And Bills_a.Contract_class_id = Contract_Classes.Class_id Where ")
           + Filter(inputs)
           + QStringLiteral(
               " Order By Bills_a.Contract_id, Bills_a.Contract_class_id, Customers.File_id, Bills_a.Bill_id");
}

} // namespace Rep450
