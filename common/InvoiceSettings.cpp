// The money rules with the settings of the settings cache.
#include "common/InvoiceSettings.h"

#include "common/SetupData.h"

// Copies field by field: a setting added to TaxSettings must be added here too, or it keeps its
// default.
TaxSettings TaxSettingsOf(const TAppSetupDataRec &setup)
{
    TaxSettings tax;
    tax.UseTax = setup.UseTax;
    tax.Each_Service_has_its_own_ratio = setup.Each_Service_has_its_own_ratio;
    tax.Each_group_is_subject_to_its_own_ratio = setup.Each_group_is_subject_to_its_own_ratio;
    tax.One_ratio_for_all_services = setup.One_ratio_for_all_services;
    tax.Avoid_Saudian_of_tax = setup.Avoid_Saudian_of_tax;
    tax.Tax_Ratio = setup.Tax_Ratio;
    return tax;
}

billing::PricingSettings PricingSettingsOf(const TAppSetupDataRec &setup)
{
    billing::PricingSettings s;
    // Built by TaxSettingsOf, so line pricing and service pricing read the same tax settings.
    s.tax = TaxSettingsOf(setup);
    // The three settings go in by position (before deduction, after deduction, bear) and become
    // one tax base.
    s.vatBase =
        billing::VatBaseOf(setup.Calculate_the_tax_on_the_price_before_deduction,
                           setup.Calculate_the_tax_on_the_price_after_deduction, setup.Calculating_the_tax_on_bear);
    s.roundingNormal = setup.RoundingNormalInvoice;
    s.roundingInsurance = setup.RoundingInsuranceInvoice;
    s.typedOnConsultations = setup.ForceChangeServiceCostinNoraml;
    return s;
}

Currency RoundNormalAmount(Currency amount)
{
    // Calls the two-argument overload. The mode is read from SetupData at each call, so reloaded
    // settings apply from the next amount on.
    return RoundNormalAmount(amount, SetupData.RoundingNormalInvoice);
}

Currency RoundInsuranceAmount(Currency amount)
{
    return RoundInsuranceAmount(amount, SetupData.RoundingInsuranceInvoice);
}
