// Pricing a service: its unit price from the list and offer prices, and the
// VAT percentages it carries by the tax settings.
#include "domain/billing/ServicePrice.h"

#include <gtest/gtest.h>

namespace {

TEST(ServicePrice, VatRatesFollowTheFirstChosenRule)
{
    struct Case
    {
        bool useTax, own, group, one, avoid, citizen;
        int vat, grVat;
    };
    const Case cases[] = {
        {false, true, true, true, false, false, 0, 0}, // tax off
        {true, true, true, true, false, false, 5, 10}, // the service's own rate comes first
        {true, false, true, true, false, false, 10, 10}, {true, false, false, true, false, false, 15, 10},
        {true, false, false, false, false, false, 0, 0}, // no rule chosen
        {true, true, false, false, true, true, 0, 0}, // a citizen with the exemption
        {true, true, false, false, true, false, 5, 10},  {true, true, false, false, false, true, 5, 10},
    };
    for (const Case &c : cases) {
        TaxSettings tax;
        tax.UseTax = c.useTax;
        tax.Each_Service_has_its_own_ratio = c.own;
        tax.Each_group_is_subject_to_its_own_ratio = c.group;
        tax.One_ratio_for_all_services = c.one;
        tax.Avoid_Saudian_of_tax = c.avoid;
        tax.Tax_Ratio = Currency(15);
        const VatRates r = ServiceVatRates(tax, Currency(5), Currency(10), c.citizen);
        EXPECT_EQ(r.vat, Currency(c.vat)) << &c - cases;
        EXPECT_EQ(r.grVat, Currency(c.grVat)) << &c - cases;
    }
}

TEST(ServicePrice, UnitCostIsTheAskedPriceOrTheProposedOneWhenThatIsZero)
{
    struct Case
    {
        int list, offer;
        bool useOffer;
        int proposed, expected;
    };
    const Case cases[] = {
        {100, 80, false, 50, 100}, {100, 80, true, 50, 80}, {0, 80, false, 50, 50},
        {100, 0, true, 50, 50},    {0, 0, true, 0, 0},      {100, 0, false, 50, 100},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServiceUnitCost(Currency(c.list), Currency(c.offer), c.useOffer, Currency(c.proposed)),
                  Currency(c.expected))
            << &c - cases;
}

} // namespace
