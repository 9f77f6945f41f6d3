// The SQL text of report 430.
#include "client/reports/Rep_430Rules.h"

#include "client/reports/BillReportQueries.h"

using namespace BillReportQueries;

namespace Rep430 {

// Composes the voucher query and the query for the dialog's class list. Filter starts from the
// conditions shared through ReceiptsQuery and adds contract, class and bill type; Sql puts the
// result behind its joins. The contract conditions name Customer_Contracts and so depend on Sql
// joining it. ClassesSql stands apart from both and serves only to refill the class list.
QString Filter(const ReceiptsInputs &inputs)
{
    ReportFilter filter;
    ReceiptsQuery::AddPatientConditions(filter, inputs);
    filter.addCode(QStringLiteral("Customer_Contracts.Contract_id"), inputs.companyCode);
    filter.addCode(QStringLiteral("Customer_Contracts.Contract_Class_id"), inputs.contractClassCode);
    // Added whatever the inputs, so the Where in Sql always has a condition after it.
    filter.add(QStringLiteral("Vouchers.Bill_type=2"));
    return filter.text();
}

// The contract is taken from the voucher's bill, so Bills_a has to be joined before
// Customer_Contracts, whose join condition refers to it. A bill is matched by type and number
// together: a voucher for bill 15 of type 2 does not pick up bill 15 of another type.
QString Sql(const ReceiptsInputs &inputs)
{
    return QStringLiteral("Select Vouchers.Trans_date, VoucherTypes.Name_a As VoucherTypeA, "
                          "VoucherTypes.Name_e As VoucherTypeE, Vouchers.Trans_id, Customers.Cust_name, "
                          "Customers.Cust_name_e, ")
           + FileTypeNames() + QStringLiteral(", Customers.File_id, ") + BillTypeNames()
           + QStringLiteral(", Vouchers.Bill_id, Vouchers.Debits, Vouchers.Credits, Vouchers.Deleted From Vouchers"
                            " Left Join Bills_a On Vouchers.Bill_type = Bills_a.Bill_type"
                            " And Vouchers.Bill_id = Bills_a.Bill_id"
                            " Left Join Customer_Contracts On Vouchers.Cust_id = Customer_Contracts.Cust_id"
                            " And Bills_a.Contract_id = Customer_Contracts.Contract_id")
           + PatientJoin(QStringLiteral("Vouchers"))
           + QStringLiteral(" Left Join VoucherTypes On Vouchers.Trans_type = VoucherTypes.Item_id")
           + BillTypesJoin(QStringLiteral("Vouchers")) + FileTypesJoin() + QStringLiteral(" Where ") + Filter(inputs)
           + QStringLiteral(" Order By ") + ReportDayOrder(QStringLiteral("Vouchers.Trans_date"))
           + QStringLiteral(", Vouchers.Trans_id, Customers.Cust_name");
}

QString ClassesSql(const QString &contractCode)
{
    // The text passed on ends at "Contract_id = " so that the code can complete it; a condition
    // added here would have to stand before that one.
    return ContractClassesSql(
        QStringLiteral("Select Class_id,Name_a,Name_e From Contract_Classes where Contract_id = "), contractCode);
}

} // namespace Rep430
