// The header money of an invoice and its payment rules.
#include "domain/billing/InvoiceTotals.h"

#include "domain/billing/InvoiceRounding.h"

namespace billing {

namespace {

struct Sums {
    Currency gross, patDisc, coDisc, vat;
};

Sums sumOf(const QVector<LineMoney> &lines)
{
    Sums s;
    for (const LineMoney &l : lines) {
        s.gross += LineGross(l);
        s.patDisc += l.patDisc;
        s.coDisc += l.coDisc;
        s.vat += LineVatTotal(l);
    }
    return s;
}

} // namespace

CashTotals CashInvoiceTotals(const QVector<LineMoney> &lines, int roundingNormalInvoice)
{
    const Sums s = sumOf(lines);
    const Currency discount = s.gross < s.patDisc ? Currency() : s.patDisc;
    return {RoundNormalAmount(s.gross + s.vat, roundingNormalInvoice),
            RoundNormalAmount(discount, roundingNormalInvoice), s.vat};
}

CompanyTotals CompanyInvoiceTotals(const QVector<LineMoney> &lines, int roundingInsuranceInvoice)
{
    const Sums s = sumOf(lines);
    return {RoundInsuranceAmount(s.gross + s.vat, roundingInsuranceInvoice), s.coDisc, s.vat};
}

std::optional<Currency> CashHeaderDiscount(const CashTotals &totals, Currency linesDiscount,
                                           std::optional<Currency> typed, Currency stored, bool linesChanged)
{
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

CloseOutcome CloseRule(bool exists, bool hasLines, bool voided, Currency amount, bool hasVoucher,
                       bool isLastOfItsType)
{
    CloseOutcome out;
    if (!exists || hasLines || voided)
        return out;
    if (amount > Currency()) {
        out.refund = amount;
        hasVoucher = true;
    }
    out.action = !hasVoucher && isLastOfItsType ? CloseOutcome::Remove : CloseOutcome::Void;
    return out;
}

} // namespace billing
