// The five voucher kinds (Vouchers.Trans_type): what each one does to the
// patient ledger, the cash ledger and the paid amount of its invoice
// (Bills_a.Amount), and the checks a voucher passes before it is saved.
//
//   kind            patient ledger            cash ledger (cash only)   Bills_a.Amount
//   0 collecting    credits + Credits         debits + Credits           + Credits
//   1 outlay        debits + Debits           credits + Debits           − Debits
//   2 adjustment    debits + Debits,          never                      + Credits − Debits
//                   credits + Credits
//   3 deposit       none                      debits + Credits           none
//   4 draw          none                      credits + Debits           none
//
// Changing a saved voucher takes its old effect away (Negated, against its
// old patient, date and invoice) and then adds the new one.
#pragma once

#include "domain/finance/MoneyRefusal.h"
#include "platform/base/Currency.h"

#include <QString>
#include <optional>

namespace finance {

enum VoucherKind { Collecting = 0, Outlay = 1, Adjustment = 2, Deposit = 3, Draw = 4 };
enum PayMethod { Cash = 0, Cheque = 1, CreditCard = 2 };

// Whether `kind` is one of the five.
bool IsVoucherKind(int kind);
// Kinds 0 to 2 belong to a patient and an invoice; 3 and 4 to the cash box only.
bool IsPatientVoucher(int kind);
// The pay method a voucher of `kind` is saved with: collecting and outlay
// vouchers take the one asked (Cash, Cheque or CreditCard; nullopt for any
// other), adjustments, deposits and draws are cash by their kind whatever
// was asked.
std::optional<int> PayMethodOfKind(int kind, int requested);

struct VoucherEffect
{
    Currency custDebits, custCredits; // patient ledger
    Currency cashDebits, cashCredits; // cash ledger
    Currency billAmount; // change of the invoice's Amount
    bool touchesCust = false;
    bool touchesCash = false;
};
// What a voucher of `kind` with these amounts and pay method posts.
VoucherEffect EffectOf(int kind, Currency debits, Currency credits, int payMethod);
// The same effect taken away.
VoucherEffect Negated(const VoucherEffect &effect);

// What a voucher's checks need to know besides the voucher itself.
struct VoucherLimits
{
    // Collecting: what is still due on the invoice, not counting this
    // voucher's own saved amount. Outlay: what was paid beyond the net,
    // likewise.
    Currency invoiceDue;
    Currency invoiceOverpaid;
    // A cap the collecting screen was opened with; below 0 for none.
    Currency cap = Currency(-1);
    // Draw: the cash it may take (DrawCashLimit).
    Currency cashOfDate;
};

struct VoucherFields
{
    int kind = Collecting;
    Currency debits, credits;
    int payMethod = Cash;
    QString checkId;
    int checkDate = 0;
    QString checkBank;
};

// The invoice limits of a collecting or outlay voucher. `due` is its
// invoice's net less its paid amount as stored (negative when paid beyond
// the net), this voucher's saved amount still counted in it; `own` is that
// saved amount's effect on the paid amount (EffectOf(...).billAmount, zero
// for a new voucher). The limits leave it out, so an edit may keep or lower
// its amount: a saved collection of 100 on an invoice with 0 left due may
// stay 100, not become 101.
void SetInvoiceLimits(VoucherLimits &limits, Currency due, Currency own);

// The first check a voucher fails, in the screens' order, or None:
// a negative or missing amount (IncorrectAmount; for adjustments
// DebitsOrCredits: exactly one of the two above 0), incomplete cheque data
// (ChequeInfo: number, a maturity date that exists and bank), a collection above
// what is due or above the cap, a refund above what was overpaid
// (AmountTooHigh), a draw above the cash of its date (NotEnoughCash).
MoneyRefusal CheckVoucher(const VoucherFields &voucher, const VoucherLimits &limits);

// The cash a draw may take out of the box. `cashOfDate` is the cash of the
// draw's date as the box holds it, an edited draw's stored amount still
// counted as drawn. A raise (or a move to another day) must fit in it, so
// 300 raised to 350 with 100 left is refused although 400 would be there
// once the old 300 came back; lowering a draw on its own day returns cash
// to the box and is never refused for want of it.
Currency DrawCashLimit(Currency cashOfDate, bool edit, int storedDate, Currency storedDebits, int date,
                       Currency debits);

// An Integer date of either calendar that names a day that exists
// (dates::IsRealIntDate): 20260231 and 30 Sha'ban 1448 do not. Every date a
// money save stores is checked with it.
bool IsValidIntDate(int intDate);
bool IsRealIntDate(int intDate);

} // namespace finance
