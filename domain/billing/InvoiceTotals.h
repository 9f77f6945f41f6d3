// The header money of an invoice (Bills_a) from its stored lines, what the
// patient owes on it, and the two rules around its payment: the first
// payment typed on the invoice and the close rule of an invoice left without
// lines.
//
// Rounding modes are the settings' values: RoundingNormalInvoice (0 to 4)
// for cash invoices, RoundingInsuranceInvoice (5 to 9) for company ones.
#pragma once

#include "domain/billing/InvoiceDebit.h"
#include "domain/billing/InvoiceLines.h"

#include <QVector>
#include <optional>

namespace billing {

enum BillType { CashBill = 1, CompanyBill = 2 };

struct CashTotals
{
    Currency totalCost; // gross + VAT, rounded
    Currency patDisc; // the lines' discounts, rounded; 0 when they exceed the gross
    Currency vat; // VAT_B of the header: Σ VAT_B × Qty
    bool overflow = false; // a sum went past what Currency holds: the figures mean nothing
};
// Total_Cost, Pat_disc and VAT_B of a cash invoice whose lines are `lines`.
CashTotals CashInvoiceTotals(const QVector<LineMoney> &lines, int roundingNormalInvoice);

struct CompanyTotals
{
    Currency totalCost; // gross + VAT, rounded
    Currency coDisc; // the lines' company shares
    Currency vat;
    bool overflow = false; // a sum went past what Currency holds: the figures mean nothing
};
// Total_Cost, Co_disc and VAT_B of a company invoice whose lines are `lines`.
CompanyTotals CompanyInvoiceTotals(const QVector<LineMoney> &lines, int roundingInsuranceInvoice);

// The header discount of a cash invoice: the lines' discount total while any
// line carries a discount; otherwise a discount typed on the header
// (`typed`), or, when none is typed, the stored one unless a line changed in
// this save (which clears a typed discount). Answers nullopt when a typed
// discount is below 0 or above the invoice's total.
std::optional<Currency> CashHeaderDiscount(const CashTotals &totals, Currency linesDiscount,
                                           std::optional<Currency> typed, Currency stored, bool linesChanged);
// A header discount typed as a percentage of the total.
Currency HeaderDiscountOfPercent(Currency totalCost, Currency percent);

// What is still due on an invoice: its patient debit (InvoicePatientDebit,
// what the patient owes) less what was received (Amount); negative when overpaid.
Currency InvoiceDue(Currency net, Currency amount);

// The first payment typed on an invoice: allowed when positive and not above
// what is still due. Answers false for an amount above the due one.
bool FirstPaymentFits(Currency payment, Currency due);

// What closing an invoice editor does with its invoice (the close rule).
struct CloseOutcome
{
    enum Action { Keep, Remove, Void };
    Action action = Keep;
    Currency refund; // returned by an outlay voucher first; 0 for none
};
// An invoice with lines, a voided one and a missing one are kept. An empty
// one first returns what was received (`amount` above 0) by an outlay
// voucher; then it is removed when no voucher refers to it (counting that
// refund) and no later invoice of its bill type exists, and voided otherwise.
CloseOutcome CloseRule(bool exists, bool hasLines, bool voided, Currency amount, bool hasVoucher, bool isLastOfItsType);

} // namespace billing
