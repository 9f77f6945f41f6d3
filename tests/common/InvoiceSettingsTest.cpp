// The money rules with the settings cache: the rounding modes and the tax
// settings are those SetupData holds at the call.
#include "common/InvoiceSettings.h"
#include "common/SetupData.h"

#include <gtest/gtest.h>

namespace {

// A literal that does not parse fails the test here and yields a zero Currency, so the empty
// optional is never dereferenced.
Currency money(const char *text)
{
    const std::optional<Currency> value = Currency::parse(QString::fromLatin1(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(Currency());
}

TEST(InvoiceSettings, TheOneArgumentFormsTakeTheModesOfTheSettings)
{
    // SetupData is shared by the whole process, so the test works on a saved copy and puts it back
    // at the end; otherwise its modes would leak into later tests.
    const TAppSetupDataRec saved = SetupData;
    SetupData.RoundingNormalInvoice = 2;
    SetupData.RoundingInsuranceInvoice = 8;
    EXPECT_EQ(RoundNormalAmount(money("12.25")), money("12.5"));
    EXPECT_EQ(RoundInsuranceAmount(money("12.25")), money("13"));
    // Only the mode changes between the two calls, which shows it is read at each call and not
    // kept.
    SetupData.RoundingNormalInvoice = 4;
    EXPECT_EQ(RoundNormalAmount(money("12.5")), money("12.5"));
    SetupData = saved;
}

TEST(InvoiceSettings, TaxSettingsAreThoseOfTheCache)
{
    TAppSetupDataRec setup;
    setup.UseTax = true;
    setup.One_ratio_for_all_services = true;
    setup.Avoid_Saudian_of_tax = true;
    setup.Tax_Ratio = Currency(15);
    // With one ratio for all services the service's own 5 gives way to 15, while the 10 passes
    // through. The last argument set to true brings the first rate to zero.
    const VatRates foreigner = ServiceVatRates(TaxSettingsOf(setup), Currency(5), Currency(10), false);
    EXPECT_EQ(foreigner.vat, Currency(15));
    EXPECT_EQ(foreigner.grVat, Currency(10));
    EXPECT_EQ(ServiceVatRates(TaxSettingsOf(setup), Currency(5), Currency(10), true).vat, Currency());
}

} // namespace
