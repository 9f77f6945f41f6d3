// The VAT report's SQL text without a window: the bills of a period with
// their VAT, for all, company or normal patients, optionally of one clinic,
// and a net-cost column NetTotal_Cost ("Net before VAT"), the net the VAT
// was computed on by the first tax-base setting that is on (270 before
// deduction, 271 after the lines' discounts, 272 on the company's bear),
// summed from the bill's lines (billing::NetBeforeVatSql): a discount typed
// on the header, which the VAT was not reduced by, and the rounding of the
// total stay out of it, so it times the VAT ratio is the VAT. With none on
// the column is left out. Deleted bills are
// selected too: the template marks them and leaves them out of its totals.
#pragma once

#include "client/reports/ReportFilter.h"
#include "client/reports/ReportTitles.h"

#include <QString>

struct VatQueryInputs
{
    ReportPeriod period; // both dates set (one date gives it twice)
    bool clinicChecked = false;
    QString clinicCode; // the clinic list's code, blank when none is chosen
    PatientKind kind = PatientKind::All;
};

struct TaxBaseSettings
{
    bool beforeDeduction = false; // 270 Calculate_the_tax_on_the_price_before_deduction
    bool afterDeduction = false; // 271 Calculate_the_tax_on_the_price_after_deduction
    bool onBear = false; // 272 Calculating_the_tax_on_bear
};

namespace RepVatTax {

// The select-list item of NetTotal_Cost ("... As NetTotal_Cost, "), empty when no setting is on.
QString NetTotalCostItem(const TaxBaseSettings &settings);
QString Filter(const VatQueryInputs &inputs);
QString Sql(const VatQueryInputs &inputs, const TaxBaseSettings &settings);

} // namespace RepVatTax
