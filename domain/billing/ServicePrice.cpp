// Unit prices and VAT percentages of services.
#include "domain/billing/ServicePrice.h"

VatRates ServiceVatRates(const TaxSettings &tax, Currency serviceVat, Currency groupVat, bool citizen)
{
    VatRates rates;
    if (!tax.UseTax)
        return rates;
    if (tax.Each_Service_has_its_own_ratio)
        rates = {serviceVat, groupVat};
    else if (tax.Each_group_is_subject_to_its_own_ratio)
        rates = {groupVat, groupVat};
    else if (tax.One_ratio_for_all_services)
        rates = {tax.Tax_Ratio, groupVat};
    if (citizen && tax.Avoid_Saudian_of_tax)
        rates = {};
    return rates;
}

Currency ServiceUnitCost(Currency listCost, Currency offerCost, bool useOfferCost, Currency defaultCost)
{
    const Currency cost = useOfferCost ? offerCost : listCost;
    return cost.isZero() ? defaultCost : cost;
}
