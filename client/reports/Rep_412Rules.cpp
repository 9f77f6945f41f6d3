// The SQL text of report 412 and the conditions it shares with report 430.
#include "client/reports/Rep_412Rules.h"

#include "client/core/FilterText.h"
#include "client/reports/BillReportQueries.h"

using namespace BillReportQueries;

namespace ReceiptsQuery {

// Builds the voucher query in two layers. The shared conditions are appended to a ReportFilter
// that the caller owns, Rep412::Filter then adds its own class and bill type conditions to the
// same object, and Rep412::Sql puts the finished text after Where. The conditions name columns of
// both Vouchers and Customers, so a query that uses them needs both tables in its From part.
void AddPatientConditions(ReportFilter &filter, const ReceiptsInputs &inputs)
{
    filter.add(BoxDateCondition(QStringLiteral("Vouchers.Trans_date"), inputs.period));
    filter.add(VoucherTypesCondition(QStringLiteral("Vouchers.Trans_type"), inputs.voucherTypes));
    // A picked patient wins over a typed name: the name is looked at only when the number is zero.
    if (!inputs.patient.isZero())
        filter.add(QStringLiteral("Vouchers.Cust_id=") + QString::number(inputs.patient.units()));
    else
        filter.add(PatientNameCondition(inputs.patientName, inputs.rightToLeft));
    filter.addCode(QStringLiteral("Customers.File_type"), inputs.fileType);
    // A text of blanks counts as no list, so it is not parsed and adds no condition.
    if (!inputs.fileNumbers.trimmed().isEmpty())
        filter.add(NumberListFilter(inputs.fileNumbers, QStringLiteral("Customers.File_id")));
}

} // namespace ReceiptsQuery

namespace Rep412 {

QString Filter(const ReceiptsInputs &inputs)
{
    ReportFilter filter;
    ReceiptsQuery::AddPatientConditions(filter, inputs);
    filter.addCode(QStringLiteral("Customers.Class_id"), inputs.classCode);
    // This condition does not depend on the inputs, so the Where in Sql has a condition after it
    // even when the inputs are blank.
    filter.add(QStringLiteral("(Vouchers.Bill_type=1)"));
    return filter.text();
}

QString Sql(const ReceiptsInputs &inputs)
{
    return QStringLiteral("Select Vouchers.Trans_date, VoucherTypes.Name_a As VoucherTypeA, "
                          "VoucherTypes.Name_e As VoucherTypeE, Vouchers.Trans_id, Customers.Cust_name, ")
           + FileTypeNames() + QStringLiteral(", Customers.File_id, ") + BillTypeNames()
           + QStringLiteral(", Vouchers.Bill_id, Vouchers.Debits, Vouchers.Credits, Vouchers.Deleted From Vouchers")
           + PatientJoin(QStringLiteral("Vouchers"))
           + QStringLiteral(" Left Join VoucherTypes On Vouchers.Trans_type = VoucherTypes.Item_id")
           + BillTypesJoin(QStringLiteral("Vouchers")) + FileTypesJoin() + QStringLiteral(" Where ") + Filter(inputs)
           + QStringLiteral(" Order By ") + ReportDayOrder(QStringLiteral("Vouchers.Trans_date"))
           + QStringLiteral(", Vouchers.Trans_id, Customers.Cust_name");
}

} // namespace Rep412
