// The SQL texts of report 445.
#include "client/reports/Rep_445Rules.h"

#include "client/reports/BillReportQueries.h"
#include "client/reports/ReportFilter.h"

using namespace BillReportQueries;

namespace Rep445 {

// The queries start from vouchers, not bills, and add them up per bill, so the income shown is
// what was booked in the period whatever the bill's own date. The company flag picks the layout,
// the voucher type and the extra company and class columns. Sql assembles both forms from the same
// pieces, and a column added to a select list must also be grouped.
ReportLayout Layout(bool company)
{
    if (company)
        return {QStringLiteral("Rep_445db2"), QStringLiteral("445"), QStringLiteral("db2")};
    return {QStringLiteral("Rep_445db3"), QStringLiteral("445_1"), QStringLiteral("db3")};
}

QString Filter(const Inputs &inputs)
{
    // Deleted is qualified because the joined bills have a column of that name too.
    ReportFilter filter(QStringLiteral("(Vouchers.Deleted=0)"));
    filter.add(BoxDateCondition(QStringLiteral("Vouchers.trans_date"), inputs.period));
    filter.addCode(QStringLiteral("Vouchers.user_id"), inputs.userCode);
    // The alias a is the left joined bill from Sql, so this text works only inside that query. The
    // contract test also drops vouchers with no matching bill, since a null contract is not above
    // 0; the normal layout keeps them.
    filter.add(inputs.company ? QStringLiteral("(Vouchers.Bill_type=2)and(a.Contract_id > 0)")
                              : QStringLiteral("(Vouchers.Bill_type=1)"));
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    // Vouchers of one bill with credits 100 and 50 and a debit of 20 give one row with Credit 150
    // and Debit 20.
    const QString sums = QStringLiteral("Select Vouchers.Bill_type, Vouchers.Bill_id, Sum(Vouchers.Credits) As Credit, "
                                        "Sum(Vouchers.Debits) As Debit, ");
    // These come from the bill and are not summed, so several vouchers do not multiply them. A
    // cost of 200 with discounts 30 and 10 gives Discount 40 and NetCost 160; without a matching
    // bill both are null.
    const QString discount = QStringLiteral("a.Co_disc + a.Pat_disc As Discount, "
                                            "a.Total_Cost - a.Co_disc - a.Pat_disc As NetCost, ");
    // The vouchers of a known clinic with the bill of the same clinic, type
    // and number that is not voided.
    const QString from = QStringLiteral(" From Vouchers Inner Join LClinic On Vouchers.Clinic_id = LClinic.Item_id"
                                        " Left Join Bills_a a On a.Clinic_id = Vouchers.Clinic_id"
                                        " And a.Bill_type = Vouchers.Bill_type And a.Bill_id = Vouchers.Bill_id"
                                        " And a.Deleted = 0");
    // The grouping names the plain bill columns behind the select list. iAdjust is not selected
    // but is grouped because the day expression in the order reads it.
    const QString bill = QStringLiteral("Vouchers.Bill_type, Vouchers.Bill_id, a.Total_Cost, a.Co_disc, a.Pat_disc, "
                                        "a.Amount, a.Bill_date, a.iAdjust, a.Cust_id, ");
    // The bills in the order of the real days their dates name.
    const QString day = days::RealDaySql({QStringLiteral("a.Bill_date"), QStringLiteral("a.iAdjust")});
    // Patient columns are grouped as well because they are selected without a sum.
    if (!inputs.company)
        return sums + QStringLiteral("a.Total_Cost, ") + discount
               + QStringLiteral("a.Amount, a.Bill_date, a.Cust_id, Customers.File_id, Customers.Cust_name As CustName")
               + from + PatientJoin(QStringLiteral("a")) + QStringLiteral(" Where ") + Filter(inputs)
               + QStringLiteral(" Group By ") + bill + QStringLiteral("Customers.File_id, Customers.Cust_name")
               + QStringLiteral(" Order By ") + day + QStringLiteral(", a.Cust_id, Vouchers.Bill_id");
    // The cost and amount are named TotalCost and TotalAmount here, but Total_Cost and Amount in
    // the normal query, so the two results cannot be swapped by field name. The company and class
    // columns are repeated in the grouping, and rows sort by company and class before the day.
    return sums + QStringLiteral("a.Total_Cost As TotalCost, ") + discount
           + QStringLiteral("a.Amount As TotalAmount, a.Bill_date, a.Cust_id, a.Contract_id, a.Contract_class_id, "
                            "company_Contracts.Company_id, company_Contracts.Contract_Name_a, "
                            "company_Contracts.Contract_Name_e, Contract_Classes.Name_a As ClassnameA, "
                            "Contract_Classes.Name_e As ClassnameE, Customers.File_id, Customers.Cust_name As CustName")
           + from
           + QStringLiteral(" Left Join company_Contracts On a.Contract_id = company_Contracts.Contract_id"
                            " Left Join Contract_Classes On a.Contract_id = Contract_Classes.Contract_id"
                            " And a.Contract_class_id = Contract_Classes.Class_id")
           + PatientJoin(QStringLiteral("a")) + QStringLiteral(" Where ") + Filter(inputs)
           + QStringLiteral(" Group By ") + bill
           + QStringLiteral(
               "a.Contract_id, a.Contract_class_id, company_Contracts.Company_id, "
               "company_Contracts.Contract_Name_a, company_Contracts.Contract_Name_e, Contract_Classes.Name_a, "
               "Contract_Classes.Name_e, Customers.File_id, Customers.Cust_name")
           + QStringLiteral(" Order By company_Contracts.Company_id, a.Contract_class_id, ") + day
           + QStringLiteral(", a.Cust_id, Vouchers.Bill_id");
}

QString UsersSql()
{
    return QStringLiteral("Select User_id,User_name From secUsers");
}

} // namespace Rep445
