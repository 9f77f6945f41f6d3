// The money rules of domain/billing with the centre's settings as the
// settings cache (SetupData) holds them: the tax settings that price a
// service, and invoice rounding by the two rounding modes.
#pragma once

#include "domain/billing/InvoiceRounding.h"
#include "domain/billing/ServicePrice.h"

struct TAppSetupDataRec;
// The tax settings of a settings cache.
TaxSettings TaxSettingsOf(const TAppSetupDataRec &setup);

// The amount by the normal-invoice mode of the settings cache.
Currency RoundNormalAmount(Currency amount);
// The amount by the insurance-invoice mode of the settings cache.
Currency RoundInsuranceAmount(Currency amount);
