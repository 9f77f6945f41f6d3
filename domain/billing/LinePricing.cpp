// A line's money from the stored rows.
#include "domain/billing/LinePricing.h"

#include "domain/billing/InvoiceRounding.h"

namespace billing {

namespace {

// The VAT of a unit by the tax base; the kept VAT when no base is set.
Currency unitVat(LineMoney m, VatBase base, Currency keptVat)
{
    // The kept VAT is handed to LineVat through vatB. The line is a by-value copy, so the caller's
    // line changes only when it stores the returned figure.
    m.vatB = keptVat;
    return LineVat(m, base);
}

} // namespace

bool PriceIsTyped(int billType, bool periodic, int groupId, bool typedOnConsultations)
{
    if (billType == CompanyBill)
        return periodic || groupId == MedicineGroup;
    return !periodic || groupId != ConsultationGroup || typedOnConsultations;
}

bool QuantityIsTyped(int billType, int groupId, bool typedOnConsultations)
{
    // This does not follow PriceIsTyped: on a cash invoice that is not periodic, with
    // typedOnConsultations off, a consultation's price is still typed while its quantity is fixed
    // at 1.
    return groupId != ConsultationGroup || (billType == CashBill && typedOnConsultations);
}

Currency CashListPrice(const ServiceFacts &service, bool useOfferCost, int roundingNormal)
{
    const Currency cost = ServiceUnitCost(service.listCost, service.offerCost, useOfferCost, {});
    return cost > Currency() ? RoundNormalAmount(cost, roundingNormal) : cost;
}

Currency CashLineDiscount(const CashPatientFacts &patient, Currency unitPrice, int qty, Currency typedDiscount)
{
    // Having a class decides, not its percentage: a class patient without a discount row does not
    // fall back to the typed discount. The lower limit of 1 on the quantity serves callers that
    // pass a raw one, as PriceCashLine has already raised it.
    if (patient.hasClass)
        return ClassLineDiscount(unitPrice, patient.classPercent, qty < 1 ? 1 : qty);
    return typedDiscount < Currency() ? Currency() : typedDiscount;
}

LineMoney PriceCashLine(const ServiceFacts &service, const CashPatientFacts &patient, const LineChoice &choice,
                        const PricingSettings &settings, bool periodic, Currency keptVat)
{
    LineMoney m;
    // The fields are filled in the order they depend on each other: the discount needs the unit
    // price and quantity, and unitVat reads the whole line, so it has to come last.
    m.qty =
        choice.qty < 1 || !QuantityIsTyped(CashBill, service.groupId, settings.typedOnConsultations) ? 1 : choice.qty;
    m.unitPrice = PriceIsTyped(CashBill, periodic, service.groupId, settings.typedOnConsultations)
                      ? choice.typedPrice
                      : CashListPrice(service, choice.useOfferCost, settings.roundingNormal);
    m.patDisc = CashLineDiscount(patient, m.unitPrice, m.qty, choice.typedDiscount);
    m.vatRatio = ServiceVatRates(settings.tax, service.serviceVat, service.groupVat, patient.citizen).vat;
    m.vatB = unitVat(m, settings.vatBase, keptVat);
    return m;
}

CompanyLinePrice CompanyServicePrice(const ServiceTerms &terms, bool hasSpecialCost, int roundingInsurance)
{
    CompanyLinePrice p;
    p.money.unitPrice = ContractedPrice(terms, hasSpecialCost, roundingInsurance);
    // The same flag picks the price and this cost, so the two stay in step.
    p.curProcCost = hasSpecialCost ? terms.servCost : terms.procCost;
    return p;
}

CompanyLinePrice PriceCompanyLine(const ContractServiceFacts &service, const LineChoice &choice,
                                  const PricingSettings &settings, bool periodic, Currency keptVat)
{
    CompanyLinePrice p = CompanyServicePrice(service.terms, service.hasSpecialCost, settings.roundingInsurance);
    // The contract's price is worked out first even when a typed one replaces it, because
    // curProcCost still has to come from the contract terms.
    if (PriceIsTyped(CompanyBill, periodic, service.groupId, settings.typedOnConsultations))
        p.money.unitPrice = choice.typedPrice;
    p.money.qty = QuantityIsTyped(CompanyBill, service.groupId, settings.typedOnConsultations) ? choice.qty : 1;
    p.money.vatRatio = ServiceVatRates(settings.tax, service.serviceVat, service.groupVat, service.citizen).vat;
    p.money.vatB = unitVat(p.money, settings.vatBase, keptVat);
    return p;
}

QString HeaderDiscountVatNote(const PricingSettings &settings, bool arabic)
{
    if (ServiceVatSource(settings.tax) == VatSource::None)
        return {};
    // Both texts are UTF-8 literals, so they are decoded as such to keep the Arabic intact.
    const auto pick = [arabic](const char *a, const char *e) { return QString::fromUtf8(arabic ? a : e); };
    switch (settings.vatBase) {
    case VatBase::AfterDeduction:
        return pick("الضريبة على سعر كل خدمة بعد خصمها هي؛ خصم الفاتورة كلها لا ينقص الضريبة.",
                    "VAT is on each service's price after its own discount; a discount on the whole invoice does "
                    "not lower the VAT.");
    case VatBase::BeforeDeduction:
        return pick("الضريبة على سعر كل خدمة قبل أي خصم.", "VAT is on each service's price before any discount.");
    case VatBase::OnBear:
        return pick("الضريبة على حصة المريض من كل خدمة.", "VAT is on the patient's share of each service.");
    case VatBase::Kept:
        // Without a tax base there is no price to name, so the note stays empty although a VAT
        // source is set.
        break;
    }
    return {};
}

} // namespace billing
