// The money rules of domain/billing with the centre's settings as the
// settings cache (SetupData) holds them: the tax settings that price a
// service, the settings that price an invoice line, and invoice rounding by
// the two rounding modes.
#pragma once

#include "domain/billing/InvoiceRounding.h"
#include "domain/billing/LinePricing.h"
#include "domain/billing/ServicePrice.h"

struct TAppSetupDataRec;
// The tax settings of a settings cache.
TaxSettings TaxSettingsOf(const TAppSetupDataRec &setup);
// The settings that price a line (billing::PriceCashLine, PriceCompanyLine),
// read the same by the server's saves and the invoice editors: the tax
// settings, the tax base (settings 270 to 272), both rounding modes and
// ForceChangeServiceCostinNoraml.
billing::PricingSettings PricingSettingsOf(const TAppSetupDataRec &setup);

// The amount by the normal-invoice mode of the settings cache.
Currency RoundNormalAmount(Currency amount);
// The amount by the insurance-invoice mode of the settings cache.
Currency RoundInsuranceAmount(Currency amount);
