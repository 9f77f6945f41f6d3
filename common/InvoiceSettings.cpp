// The money rules with the settings of the settings cache.
#include "common/InvoiceSettings.h"

#include "common/SetupData.h"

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

Currency RoundNormalAmount(Currency amount)
{
    return RoundNormalAmount(amount, SetupData.RoundingNormalInvoice);
}

Currency RoundInsuranceAmount(Currency amount)
{
    return RoundInsuranceAmount(amount, SetupData.RoundingInsuranceInvoice);
}
