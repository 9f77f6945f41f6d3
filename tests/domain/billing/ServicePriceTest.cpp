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

// What the services screens tell of the rule: the source the settings
// choose, and a text that names the setting making a service's (or a
// group's) own ratio count and says what is charged now, in both languages.
TEST(ServicePrice, TheRuleTheServicesScreensTell)
{
    struct Case
    {
        bool use, own, group, one;
        VatSource source;
        const char *now;
    };
    const Case cases[] = {
        {false, true, false, false, VatSource::None, "Now: \"Use Tax\" is off, so no VAT is charged."},
        {true, false, false, false, VatSource::None, "Now: no way of charging VAT is chosen, so no VAT is charged."},
        {true, true, false, true, VatSource::Service, "Now: each service's own ratio is charged."},
        {true, false, true, true, VatSource::Group, "Now: each service is charged its group's ratio."},
        {true, false, false, true, VatSource::OneRatio,
         "Now: one ratio of 15 % is charged on every service (\"Tax rate\" in Options, Tax)."},
    };
    for (const Case &c : cases) {
        TaxSettings tax;
        tax.UseTax = c.use;
        tax.Each_Service_has_its_own_ratio = c.own;
        tax.Each_group_is_subject_to_its_own_ratio = c.group;
        tax.One_ratio_for_all_services = c.one;
        tax.Tax_Ratio = Currency(15);
        EXPECT_EQ(ServiceVatSource(tax), c.source) << &c - cases;
        const QString services = ServiceVatRuleText(tax, false, false);
        EXPECT_TRUE(services.startsWith(QStringLiteral("A service's own VAT ratio is charged on its invoices only "
                                                       "under the setting \"Each service has its own ratio\"")))
            << services.toStdString();
        EXPECT_TRUE(services.contains(QString::fromUtf8(c.now))) << services.toStdString();
        // The note points where the choice is: the one ratio the Tax page shows.
        EXPECT_TRUE(services.contains(QStringLiteral("Options, Tax shows only \"One ratio for all services\"")))
            << services.toStdString();
        EXPECT_TRUE(
            ServiceVatRuleText(tax, true, false).contains(QStringLiteral("Each group is subject to its own ratio")));
        const QString arabic = ServiceVatRuleText(tax, false, true);
        EXPECT_TRUE(arabic.contains(QStringLiteral("الآن:"))) << arabic.toStdString();
        EXPECT_FALSE(arabic.contains(QStringLiteral("Now:")));
        EXPECT_TRUE(arabic.contains(QStringLiteral("نسبة موحدة لكل الخدمات"))) << arabic.toStdString();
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
