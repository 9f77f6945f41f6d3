// Rounding of invoice amounts.
#include "domain/billing/InvoiceRounding.h"

namespace {

// Splits an amount into its whole part and fraction and picks the result by rule number. Both free
// functions end in apply, the insurance one after shifting its mode down to the same rule range.
constexpr int64_t Half = Currency::Scale / 2;

} // namespace

Currency InvoiceRounding::apply(Currency amount, int rule)
{
    const Currency whole = amount.truncated();
    const int64_t fraction = amount.fraction();
    switch (rule) {
    case DropFraction:
        return whole;
    case UpToHalf:
        if (fraction == 0 || fraction == Half)
            return amount;
        return fraction < Half ? whole + Currency::fromRaw(Half) : whole + 1;
    case UpToInteger:
        return fraction > 0 ? whole + 1 : whole;
    case Normal:
        if (fraction == 0 || fraction == Half)
            return amount;
        return fraction < Half ? whole : whole + 1;
    default:
        return amount;
    }
}

Currency RoundNormalAmount(Currency amount, int roundingNormalInvoice)
{
    return InvoiceRounding::apply(amount, roundingNormalInvoice);
}

Currency RoundInsuranceAmount(Currency amount, int roundingInsuranceInvoice)
{
    // Mode 7 becomes rule 2, so 12.3 gives 12.5; a mode below 5 turns negative and reaches the
    // default branch.
    return InvoiceRounding::apply(amount, roundingInsuranceInvoice - InvoiceRounding::InsuranceOffset);
}
