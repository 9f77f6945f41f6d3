// The SQL texts of report 443.
#include "client/reports/Rep_443Rules.h"

#include "client/reports/BillReportQueries.h"
#include "client/reports/ReportFilter.h"

using namespace BillReportQueries;

namespace Rep443 {

// One flag, company or normal, decides the layout, the bill type in the filter and the shape of
// the query. Filter is shared by both queries, and the same flag must reach Layout and Sql or the
// rows would not fit the dataset.
ReportLayout Layout(bool company)
{
    if (company)
        return {QStringLiteral("Rep_443"), QStringLiteral("443"), QStringLiteral("db2")};
    return {QStringLiteral("Rep_443B"), QStringLiteral("443_1"), QStringLiteral("db3")};
}

QString Filter(const Inputs &inputs)
{
    ReportFilter filter(QStringLiteral("(Deleted=0)"));
    // A blank user adds no condition, so the report then covers the bills of every user.
    if (!inputs.userCode.trimmed().isEmpty())
        filter.add(QStringLiteral("(Bills_a.User_ID=") + ReportCodeText(inputs.userCode) + u')');
    filter.add(BoxDateCondition(QStringLiteral("Bills_a.Bill_date"), inputs.period));
    // The normal layout sets no contract condition; the company one needs both type 2 and a
    // positive contract number.
    filter.add(inputs.company ? QStringLiteral("(Bills_a.Bill_type=2)and(Bills_a.Contract_id > 0)")
                              : QStringLiteral("(Bills_a.Bill_type=1)"));
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    const QString bill = QStringLiteral("Select Bills_a.Bill_id, Bills_a.Bill_date, Bills_a.Amount, Bills_a.Cust_id, "
                                        "Customers.File_id, Customers.Cust_name As CustName, ");
    // Filter always starts with the Deleted condition, so the text after Where is never empty.
    if (!inputs.company)
        return bill
               + QStringLiteral("Bills_a.Claim_id, Bills_a.Total_Cost, Bills_a.Co_disc, Bills_a.Pat_disc From Bills_a")
               + PatientJoin(QStringLiteral("Bills_a")) + QStringLiteral(" Where ") + Filter(inputs)
               + QStringLiteral(" Order By ") + ReportDayOrder(QStringLiteral("Bills_a.Bill_date"))
               + QStringLiteral(", Bills_a.Cust_id, Bills_a.Bill_id");
    // The left joins keep a bill whose contract or class row is not found, with empty names.
    // Classes are matched on contract and class together, so class 1 of contract 5 does not pick
    // up class 1 of contract 9. The company share condition stands here and not in Filter: a bill
    // with Co_disc 0 passes Filter but is not listed.
    return bill
           + QStringLiteral(
               "Bills_a.Contract_id, Bills_a.Contract_class_id, Contract_Classes.Name_a As ClassnameA, "
               "Contract_Classes.Name_e As ClassnameE, Bills_a.Claim_id, Bills_a.Total_Cost, Bills_a.Co_disc, "
               "Bills_a.Pat_disc, company_Contracts.Company_id, company_Contracts.Contract_Name_a, "
               "company_Contracts.Contract_Name_e From Bills_a"
               " Left Join company_Contracts On Bills_a.Contract_id = company_Contracts.Contract_id")
           + PatientJoin(QStringLiteral("Bills_a"))
           + QStringLiteral(
               " Left Join Contract_Classes On Bills_a.Contract_id = Contract_Classes.Contract_id"
               " And Bills_a.Contract_class_id = Contract_Classes.Class_id Where (Bills_a.Co_disc > 0) And ")
           + Filter(inputs) + QStringLiteral(" Order By company_Contracts.Company_id, Bills_a.Contract_class_id, ")
           + ReportDayOrder(QStringLiteral("Bills_a.Bill_date")) + QStringLiteral(", Bills_a.Cust_id, Bills_a.Bill_id");
}

QString UsersSql()
{
    return QStringLiteral("Select User_id,User_name From secUsers ");
}

} // namespace Rep443
