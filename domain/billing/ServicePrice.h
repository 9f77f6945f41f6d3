// What a service costs on an invoice before discounts: its unit price, chosen
// from the list and offer prices of the service, and the VAT percentages it
// carries by the centre's tax settings. The callers read the prices and rates
// from the database and pass them in.
#pragma once

#include "platform/base/Currency.h"

#include <QString>

// The centre's tax settings that price a service.
struct TaxSettings
{
    bool UseTax = false;
    bool Each_Service_has_its_own_ratio = false;
    bool Each_group_is_subject_to_its_own_ratio = false;
    bool One_ratio_for_all_services = false;
    bool Avoid_Saudian_of_tax = false;
    Currency Tax_Ratio;
};

struct VatRates
{
    Currency vat; // applied to the service
    Currency grVat; // of its service group
};
// The percentages of a service whose own rate is `serviceVat` and whose
// group's is `groupVat`, for a citizen patient or not.
VatRates ServiceVatRates(const TaxSettings &tax, Currency serviceVat, Currency groupVat, bool citizen);

// Which rate an invoice line of a service carries under the settings (the
// rule of ServiceVatRates): none, the service's own, its group's, or the one
// rate of the settings.
enum class VatSource { None, Service, Group, OneRatio };
VatSource ServiceVatSource(const TaxSettings &tax);

// What the services and groups screens tell the user of that rule, in the
// language asked for: when the VAT ratio entered on a service (`forGroups`:
// on a group) is charged, where the choice stands (the Options' Tax page
// shows only "One ratio for all services"), and what the settings charge now.
QString ServiceVatRuleText(const TaxSettings &tax, bool forGroups, bool arabic);

// The unit price of a service on a normal invoice: its offer price when the
// invoice asks for offers, else its list price; `defaultCost` (the price the
// screen proposes) when that price is 0.
Currency ServiceUnitCost(Currency listCost, Currency offerCost, bool useOfferCost, Currency defaultCost);
