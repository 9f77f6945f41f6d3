// The voucher kinds, their effects and checks.
#include "domain/finance/VoucherRules.h"

#include "platform/base/RealDates.h"

#include <QDate>

namespace finance {

bool IsVoucherKind(int kind)
{
    // The range test leans on the enum values running from 0 (Collecting) to 4 (Draw) without a
    // gap; a kind added outside that run would be refused here.
    return kind >= Collecting && kind <= Draw;
}

bool IsPatientVoucher(int kind)
{
    // Adjustment (2) is the last kind with a patient, so the numbering of the enum itself carries
    // the split from Deposit and Draw.
    return kind >= Collecting && kind <= Adjustment;
}

std::optional<int> PayMethodOfKind(int kind, int requested)
{
    // This comes before the test of the requested method, so a deposit sent with an unknown method
    // still yields Cash instead of nullopt.
    if (kind != Collecting && kind != Outlay)
        return int(Cash);
    if (requested != Cash && requested != Cheque && requested != CreditCard)
        return std::nullopt;
    return requested;
}

VoucherEffect EffectOf(int kind, Currency debits, Currency credits, int payMethod)
{
    VoucherEffect e;
    // Only a cash voucher moves the cash ledger: a collection of 100 by cheque still credits the
    // patient and the invoice with 100, but leaves touchesCash false and cashDebits zero.
    const bool cash = payMethod == Cash;
    switch (kind) {
    case Collecting:
        e.touchesCust = true;
        e.custCredits = credits;
        e.billAmount = credits;
        e.touchesCash = cash;
        e.cashDebits = cash ? credits : Currency();
        break;
    case Outlay:
        e.touchesCust = true;
        e.custDebits = debits;
        e.billAmount = -debits;
        e.touchesCash = cash;
        e.cashCredits = cash ? debits : Currency();
        break;
    case Adjustment:
        e.touchesCust = true;
        e.custDebits = debits;
        e.custCredits = credits;
        e.billAmount = credits - debits;
        break;
    // Deposits and draws post only when payMethod is Cash, so pass the method that PayMethodOfKind
    // settled on; any other value gives an effect that touches nothing.
    case Deposit:
        e.touchesCash = cash;
        e.cashDebits = cash ? credits : Currency();
        break;
    case Draw:
        e.touchesCash = cash;
        e.cashCredits = cash ? debits : Currency();
        break;
    // An unknown kind yields the empty effect, with zero amounts and both flags false.
    default:
        break;
    }
    return e;
}

VoucherEffect Negated(const VoucherEffect &effect)
{
    // Starting from a copy keeps touchesCust and touchesCash as they were, so the reversal names
    // the same ledgers as the original posting; only the five amounts change sign.
    VoucherEffect e = effect;
    e.custDebits = -e.custDebits;
    e.custCredits = -e.custCredits;
    e.cashDebits = -e.cashDebits;
    e.cashCredits = -e.cashCredits;
    e.billAmount = -e.billAmount;
    return e;
}

Currency DrawCashLimit(Currency cashOfDate, bool edit, int storedDate, Currency storedDebits, int date, Currency debits)
{
    // Raising the limit to the requested amount is what lets CheckVoucher pass a lowered draw.
    // With 100 in the box and a stored 300 lowered to 250 on the same day, the result is 250, and
    // 250 is not above 250. A raise to 350 fails the storedDebits test and gets the plain 100.
    if (edit && date == storedDate && debits <= storedDebits && debits > cashOfDate)
        return debits;
    return cashOfDate;
}

bool IsValidIntDate(int intDate)
{
    return dates::IsRealIntDate(intDate);
}

bool IsRealIntDate(int intDate)
{
    return dates::IsRealIntDate(intDate);
}

namespace {

bool chequeComplete(const VoucherFields &v)
{
    // Blanks alone count as missing for the number and the bank.
    return !v.checkId.trimmed().isEmpty() && IsRealIntDate(v.checkDate) && !v.checkBank.trimmed().isEmpty();
}

} // namespace

void SetInvoiceLimits(VoucherLimits &limits, Currency due, Currency own)
{
    // The sign of `own` serves both kinds. For a saved refund of 30 that left an invoice at due
    // -20, own is -30, so invoiceDue becomes -50 and invoiceOverpaid 50: the refund may be edited
    // up to 50.
    limits.invoiceDue = due + own;
    limits.invoiceOverpaid = -limits.invoiceDue;
}

MoneyRefusal CheckVoucher(const VoucherFields &v, const VoucherLimits &limits)
{
    const Currency zero;
    // Negative amounts are refused ahead of the switch, so the cases below can take both amounts
    // as zero or more.
    if (v.debits < zero || v.credits < zero)
        return v.kind == Adjustment ? MoneyRefusal::DebitsOrCredits : MoneyRefusal::IncorrectAmount;
    switch (v.kind) {
    case Collecting:
        if (v.credits <= zero)
            return MoneyRefusal::IncorrectAmount;
        if (v.payMethod == Cheque && !chequeComplete(v))
            return MoneyRefusal::ChequeInfo;
        if (v.credits > limits.invoiceDue)
            return MoneyRefusal::AmountTooHigh;
        // A negative cap means no cap, while a cap of 0 is a real one and refuses any collection.
        if (limits.cap >= zero && v.credits > limits.cap)
            return MoneyRefusal::AmountTooHigh;
        return MoneyRefusal::None;
    case Outlay:
        if (v.debits <= zero)
            return MoneyRefusal::IncorrectAmount;
        if (v.payMethod == Cheque && !chequeComplete(v))
            return MoneyRefusal::ChequeInfo;
        if (v.debits > limits.invoiceOverpaid)
            return MoneyRefusal::AmountTooHigh;
        return MoneyRefusal::None;
    case Adjustment:
        // The two comparisons are equal when both amounts are zero or both are above zero, which
        // are the two ways an adjustment can be wrong here.
        if ((v.debits > zero) == (v.credits > zero))
            return MoneyRefusal::DebitsOrCredits;
        return MoneyRefusal::None;
    case Deposit:
        return v.credits > zero ? MoneyRefusal::None : MoneyRefusal::IncorrectAmount;
    case Draw:
        if (v.debits <= zero)
            return MoneyRefusal::IncorrectAmount;
        // cashOfDate has to hold the result of DrawCashLimit; with the bare cash of the day,
        // lowering a draw could be refused.
        return v.debits > limits.cashOfDate ? MoneyRefusal::NotEnoughCash : MoneyRefusal::None;
    default:
        return MoneyRefusal::BadRequest;
    }
}

} // namespace finance
