// The SQL text of report 413.
#include "client/reports/Rep_413Rules.h"

#include "client/reports/BillReportQueries.h"
#include "client/reports/ReportFilter.h"

using namespace BillReportQueries;

namespace Rep413 {

// Builds the query of one user's undeleted vouchers and the query that fills the user list. Filter
// joins the fixed conditions with those from the inputs, and Sql places that text after its joins,
// so each table named in a condition must also be in the From part.
QString Filter(const Inputs &inputs)
{
    ReportFilter filter(QStringLiteral("(Vouchers.Trans_type In (0,1,3,4))"));
    filter.add(BoxDateCondition(QStringLiteral("Vouchers.Trans_date"), inputs.period));
    filter.addCode(QStringLiteral("Vouchers.user_id"), inputs.userCode);
    filter.add(QStringLiteral("Vouchers.Deleted  = 0"));
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    // Pay_method leads the order, so the rows of one pay method stand together and are sorted by
    // day within it. The left joins here keep a voucher whose type or pay method has no matching
    // row, with null names.
    return QStringLiteral("Select VoucherTypes.Name_a As VoucherTypeA, VoucherTypes.Name_e As VoucherTypeE, "
                          "Vouchers.Trans_id, Customers.Cust_name, Customers.Cust_name_e, ")
           + FileTypeNames()
           + QStringLiteral(
               ", Customers.File_id, Vouchers.Credits, Vouchers.Debits, Vouchers.Trans_date, "
               "Vouchers.Trans_time, Vouchers.Pay_method, Vouchers.Deleted, PayMethods.Name_a As PaynameA, "
               "PayMethods.Name_e As PayNameE From Vouchers")
           + PatientJoin(QStringLiteral("Vouchers"))
           + QStringLiteral(" Left Join VoucherTypes On Vouchers.Trans_type = VoucherTypes.Item_id") + FileTypesJoin()
           + QStringLiteral(" Left Join PayMethods On Vouchers.Pay_method = PayMethods.Item_id Where ") + Filter(inputs)
           + QStringLiteral(" Order By Vouchers.Pay_method, ") + ReportDayOrder(QStringLiteral("Vouchers.Trans_date"));
}

QString UsersSql()
{
    // Users numbered zero or below are left out of the list.
    return QStringLiteral("Select User_id,User_name From secUsers where User_id > 0");
}

} // namespace Rep413
