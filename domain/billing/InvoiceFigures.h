// Figures the prints show of a stored invoice beside its header's: the net
// its VAT was computed on (the VAT report's "Net before VAT") and what the
// rounding of its totals added to what the patient owes (a receipt's
// rounding line). Both come from the stored lines, so that a discount typed
// on the header, which the VAT was not reduced by, and the rounding of the
// total stay out of the one and are all of the other.
#pragma once

#include "domain/billing/InvoiceLines.h"

#include <QString>
#include <QVector>

namespace billing {

// The net the VAT of the invoice `header` (the alias of its Bills_a row in a
// query) was computed on, as an SQL expression over its stored lines: their
// Unit_price × Qty, less their Pat_disc after deduction (the lines' own
// discounts, never one typed on the header) or their Co_disc on the bear, as
// LineVat takes them. So Net before VAT × the VAT ratio is the invoice's
// VAT, whatever the discounts and the rounding of its total. Empty under
// Kept: the lines keep a VAT of no one base. 0 for an invoice without lines.
QString NetBeforeVatSql(VatBase base, const QString &header);

// What the rounding of the totals (modes 1 to 4, and 6 to 9 for company
// invoices) added to the invoice's patient net (Total_Cost − Co_disc −
// Pat_disc), against what its lines add up to (Σ Unit_price × Qty + VAT_B ×
// Qty − Pat_disc − Co_disc): the rounding of Total_Cost, less that of the
// lines' discounts in Pat_disc while a line carries one. A discount typed on
// the header (no line carries one) is a discount, no rounding: the lines,
// less it, plus this equal the net.
Currency NetRounding(const QVector<LineMoney> &lines, Currency totalCost, Currency patDisc);

} // namespace billing
