// The header money of an invoice and its payment rules.
#include "domain/billing/InvoiceTotals.h"

#include "domain/billing/InvoiceRounding.h"
#include "platform/base/CheckedMoney.h"

namespace billing {

namespace {

// Adds up the stored lines in one pass, in sumOf, and builds the header figures of cash and
// company invoices from those sums. Overflow does not stop the work: it travels as a flag beside
// the figures, so a caller has to look at it before using them. The remaining functions take
// amounts already worked out and decide the header discount, the due amount, the first payment and
// what closing the invoice does.
struct Sums
{
    Currency gross, patDisc, coDisc, vat, total;
    bool overflow = false;
};

// The sums of the lines, each step checked against Currency's range.
Sums sumOf(const QVector<LineMoney> &lines)
{
    CheckedMoneySum gross, patDisc, coDisc, vat;
    for (const LineMoney &l : lines) {
        gross.addTimes(l.unitPrice, l.qty);
        patDisc.add(l.patDisc);
        coDisc.add(l.coDisc);
        vat.addTimes(l.vatB, l.qty);
    }
    Sums s;
    // A sum that overflowed has no value and becomes 0 here, so only the flag set below tells it
    // from a real 0.
    s.gross = gross.value().value_or(Currency());
    s.patDisc = patDisc.value().value_or(Currency());
    s.coDisc = coDisc.value().value_or(Currency());
    s.vat = vat.value().value_or(Currency());
    const std::optional<Currency> total = CheckedAdd(s.gross, s.vat);
    s.total = total.value_or(Currency());
    s.overflow = gross.overflowed() || patDisc.overflowed() || coDisc.overflowed() || vat.overflowed() || !total;
    return s;
}

} // namespace

CashTotals CashInvoiceTotals(const QVector<LineMoney> &lines, int roundingNormalInvoice)
{
    const Sums s = sumOf(lines);
    const Currency discount = s.gross < s.patDisc ? Currency() : s.patDisc;
    return {RoundNormalAmount(s.total, roundingNormalInvoice), RoundNormalAmount(discount, roundingNormalInvoice),
            s.vat, s.overflow};
}

CompanyTotals CompanyInvoiceTotals(const QVector<LineMoney> &lines, int roundingInsuranceInvoice)
{
    const Sums s = sumOf(lines);
    return {RoundInsuranceAmount(s.total, roundingInsuranceInvoice), s.coDisc, s.vat, s.overflow};
}

std::optional<Currency> CashHeaderDiscount(const CashTotals &totals, Currency linesDiscount,
                                           std::optional<Currency> typed, Currency stored, bool linesChanged)
{
    // Discounts on the lines win before the typed one is looked at, so a typed discount is then
    // ignored without a range check.
    if (!linesDiscount.isZero())
        return totals.patDisc;
    if (typed) {
        if (*typed < Currency() || *typed > totals.totalCost)
            return std::nullopt;
        return *typed;
    }
    if (linesChanged || stored > totals.totalCost)
        return totals.patDisc;
    return stored;
}

Currency HeaderDiscountOfPercent(Currency totalCost, Currency percent)
{
    return PercentOf(totalCost, percent);
}

Currency InvoiceDue(Currency net, Currency amount)
{
    return net - amount;
}

bool FirstPaymentFits(Currency payment, Currency due)
{
    return payment <= due;
}

CloseOutcome CloseRule(bool exists, bool hasLines, bool voided, Currency amount, bool hasVoucher, bool isLastOfItsType)
{
    CloseOutcome out;
    if (!exists || hasLines || voided)
        return out;
    if (amount > Currency()) {
        out.refund = amount;
        // The refund itself is a voucher, so an empty invoice that had received money is voided,
        // not removed, even when it is the last of its type.
        hasVoucher = true;
    }
    out.action = !hasVoucher && isLastOfItsType ? CloseOutcome::Remove : CloseOutcome::Void;
    return out;
}

} // namespace billing
