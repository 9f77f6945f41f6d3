// The VAT report's SQL text.
#include "client/reports/Rep_VAT_TAXRules.h"

#include "domain/billing/InvoiceFigures.h"

namespace RepVatTax {

// Composes the VAT report's SELECT text from plain inputs. Sql joins the fixed columns, the
// optional net column from NetTotalCostItem and the conditions from Filter; each piece must fit
// the Bills_a name used in the From part.
QString NetTotalCostItem(const TaxBaseSettings &settings)
{
    const QString net =
        billing::NetBeforeVatSql(billing::VatBaseOf(settings.beforeDeduction, settings.afterDeduction, settings.onBear),
                                 QStringLiteral("Bills_a"));
    // The item brings its own trailing comma, so an empty result leaves the list whole: FileTypeE
    // is then followed directly by Bills_a.VAT_B.
    return net.isEmpty() ? QString() : net + QStringLiteral(" As NetTotal_Cost, ");
}

QString Filter(const VatQueryInputs &inputs)
{
    ReportFilter filter;
    filter.add(StoredDateCondition(QStringLiteral("Bills_a.Bill_date"), inputs.period.first, inputs.period.last));
    // The check box decides, not the code: a clinic still chosen in the list while the box is off
    // does not narrow the report.
    if (inputs.clinicChecked)
        filter.addCode(QStringLiteral("Bills_A.Clinic_id"), inputs.clinicCode);
    filter.add(PatientKindCondition(QStringLiteral("Bills_a.Bill_type"), inputs.kind));
    return filter.text();
}

// NetCost is worked out by the database from the bill's own amounts, unlike NetTotal_Cost: a total
// of 100 with discounts of 10 and 5 gives 85. The left joins keep a bill whose customer or type
// record is missing, with NULL names.
QString Sql(const VatQueryInputs &inputs, const TaxBaseSettings &settings)
{
    return QStringLiteral(
               "Select Bills_a.Bill_type, Bills_a.Bill_Id, Bills_a.Cust_id, Bills_a.Bill_date, Bills_a.Bill_time, "
               "BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE, Customers.Cust_name, "
               "Customers.File_id, FileTypes.Name_a As FileTypeA, FileTypes.Name_e As FileTypeE, ")
           + NetTotalCostItem(settings)
           + QStringLiteral(
               "Bills_a.VAT_B, Bills_a.Total_Cost, Bills_a.Bear_Amount, Bills_a.Pat_disc, Bills_a.Co_disc, "
               "Bills_a.Total_cost - Bills_a.Co_disc - Bills_a.Pat_disc As NetCost, Bills_a.Deleted "
               "From Bills_a Left Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id "
               "Left Join DutyTypes On Bills_a.Duty_type = DutyTypes.Item_id "
               "Left Join Customers On Bills_a.Cust_id = Customers.Cust_id "
               "Left Join FileTypes On Customers.File_type = FileTypes.Item_id"
               " Where ")
           + Filter(inputs) + QStringLiteral(" order by ") + ReportDayOrder(QStringLiteral("Bills_a.Bill_date"))
           + QStringLiteral(", Bills_a.Bill_type  ");
}

} // namespace RepVatTax
