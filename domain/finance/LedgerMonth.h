// When a month of a ledger (Cust_ledger, Cash_ledger) holds a row. The
// postings one at a time and the rebuild from the invoices and vouchers
// (RecalcCustLedger) both follow it, so they give the same rows: a month
// holds a row only while something moved in it, its movements (Trans_debits,
// Trans_credits) not both zero. A posting that leaves a month with no
// movement (an invoice of net 0, an invoice saved at 100 and then at 0)
// removes its row; its balance is the month before's, carried on unchanged.
// What each invoice and voucher moves, and in which month, is
// InvoicePatientDebit (domain/billing/InvoiceDebit.h) in the month of the
// invoice's own date, and EffectOf (VoucherRules.h) in the month of the
// voucher's own date.
#pragma once

#include "platform/base/Currency.h"

namespace finance {

inline bool LedgerMonthHeld(Currency transDebits, Currency transCredits)
{
    return !transDebits.isZero() || !transCredits.isZero();
}

} // namespace finance
