// The money of one invoice line.
#include "domain/billing/InvoiceLines.h"

namespace billing {

namespace {

// n / d rounded half away from zero.
__int128 divRound(__int128 n, __int128 d)
{
    const __int128 q = n / d;
    const __int128 r = n % d;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    // Division truncates toward zero and the remainder takes n's sign, so magnitudes are compared:
    // -7 / 2 gives q -3, r -1, twice 2, hence -4. The step's sign comes from n and d because q may
    // be 0, as in -1 / 2.
    if (twice >= (d < 0 ? -d : d))
        return q + ((n < 0) != (d < 0) ? -1 : 1);
    return q;
}

// The unit price less a whole-line amount spread over the quantity.
Currency lessPerUnit(const LineMoney &line, Currency wholeLine)
{
    if (line.qty <= 0)
        return line.unitPrice;
    // When dividedBy yields no quotient, nothing comes off the price.
    return line.unitPrice - wholeLine.dividedBy(line.qty).value_or(Currency());
}

} // namespace

Currency PercentOf(Currency amount, Currency percent)
{
    // Both raws carry Scale, so their product carries it twice; one Scale and the percent's 100
    // are divided out. 100 at 15 %: 1000000 × 150000 / 1000000 = 150000, which is 15.0000. The
    // product needs 128 bits.
    return Currency::fromRaw(
        int64_t(divRound(__int128(amount.raw()) * percent.raw(), __int128(Currency::Scale) * 100)));
}

VatBase VatBaseOf(bool beforeDeduction, bool afterDeduction, bool onBear)
{
    if (beforeDeduction)
        return VatBase::BeforeDeduction;
    if (afterDeduction)
        return VatBase::AfterDeduction;
    if (onBear)
        return VatBase::OnBear;
    return VatBase::Kept;
}

Currency LineGross(const LineMoney &line)
{
    return line.unitPrice * line.qty;
}

Currency LineVatTotal(const LineMoney &line)
{
    return line.vatB * line.qty;
}

Currency LineVat(const LineMoney &line, VatBase base)
{
    // Tested before the base, so a ratio of 0 gives 0 even under Kept, whatever vatB holds.
    if (line.vatRatio.isZero())
        return {};
    switch (base) {
    case VatBase::BeforeDeduction:
        return PercentOf(line.unitPrice, line.vatRatio);
    case VatBase::AfterDeduction:
        return PercentOf(lessPerUnit(line, line.patDisc), line.vatRatio);
    case VatBase::OnBear:
        return PercentOf(lessPerUnit(line, line.coDisc), line.vatRatio);
    case VatBase::Kept:
        break;
    }
    return line.vatB;
}

Currency ClassLineDiscount(Currency unitPrice, Currency percent, int qty)
{
    // Multiplying by the quantity first rounds only once: 3 × 0.0333 at 10 % gives 0.0100, where
    // rounding each unit would give 0.0099.
    return PercentOf(unitPrice * qty, percent);
}

Currency LineDiscountOfPercent(Currency unitPrice, int qty, Currency percent, bool wholeAmount)
{
    const Currency discount = PercentOf(unitPrice * qty, percent);
    return wholeAmount ? discount.rounded(0) : discount;
}

Currency LineDiscountPercent(const LineMoney &line)
{
    const Currency gross = LineGross(line);
    if (line.qty == 0 || line.unitPrice.isZero() || gross.isZero())
        return Currency();
    // Scaled up before dividing to keep four decimals: 30 of 300 is 300000 × 1000000 / 3000000 =
    // 100000, or 10.0000.
    return Currency::fromRaw(int64_t(divRound(__int128(line.patDisc.raw()) * 100 * Currency::Scale, gross.raw())));
}

Currency CashLineNet(const LineMoney &line)
{
    return LineGross(line) + LineVatTotal(line) - line.patDisc;
}

Currency CompanyLineBear(const LineMoney &line)
{
    return LineGross(line) + LineVatTotal(line) - line.coDisc;
}

finance::MoneyRefusal CheckLine(int billType, int procId, LineMoney &line)
{
    using finance::MoneyRefusal;
    const Currency zero;
    if (billType == 2) {
        if (procId == 0)
            return MoneyRefusal::InvalidProcName;
        if (line.qty < 1 || line.qty > MaxLineQty)
            return MoneyRefusal::IncorrectQty;
        if (line.unitPrice < zero)
            return MoneyRefusal::IncorrectCost;
        line.patDisc = zero;
        // The gross excludes VAT, so for 2 × 50 the share may reach 100 and the VAT still stays
        // with the patient.
        if (line.coDisc < zero || line.coDisc > LineGross(line))
            return MoneyRefusal::InvalidDiscount;
        return MoneyRefusal::None;
    }
    if (procId < 1)
        return MoneyRefusal::InvalidProcId;
    // Adjustments are written to the caller's line even if a later test refuses it: quantity 0,
    // price 50 and discount 60 come back as InvalidDiscount with the quantity now 1. The gross
    // test below relies on this quantity.
    if (line.qty <= 0)
        line.qty = 1;
    if (line.qty > MaxLineQty)
        return MoneyRefusal::IncorrectQty;
    if (line.unitPrice < zero)
        return MoneyRefusal::IncorrectCost;
    if (line.patDisc < zero)
        line.patDisc = zero;
    line.coDisc = zero;
    if (line.patDisc > LineGross(line))
        return MoneyRefusal::InvalidDiscount;
    return MoneyRefusal::None;
}

} // namespace billing
