// A line priced from the stored rows: what a request may choose (a typed
// price or quantity where the editor lets them be typed, a discount for a
// patient without a class) and what always comes from the stored data (the
// list or contract price, the class discount, the VAT percentage and VAT).
#include "domain/billing/LinePricing.h"

#include <gtest/gtest.h>

using namespace billing;

namespace {

Currency m(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// One ratio of 15 % for all services, before deduction, rounding up to the
// next integer on both kinds of invoice.
PricingSettings settings(VatBase base = VatBase::BeforeDeduction, bool typedOnConsultations = true)
{
    PricingSettings s;
    s.tax.UseTax = true;
    // With one ratio for all services, the percentages stored with the service and its group (5
    // and 10 in these tests) must not appear in a result; a taxed line expects 15.
    s.tax.One_ratio_for_all_services = true;
    // The citizen rows expect a ratio of 0 and a VAT of 0 under this switch, while the rows
    // without the citizen flag expect 15 %.
    s.tax.Avoid_Saudian_of_tax = true;
    s.tax.Tax_Ratio = Currency(15);
    s.vatBase = base;
    s.roundingNormal = 3;
    // The insurance modes lie 5 above the normal ones, so 8 rounds like normal mode 3; a 3 here
    // would be outside their range and leave insurance amounts unrounded.
    s.roundingInsurance = 8;
    s.typedOnConsultations = typedOnConsultations;
    return s;
}

// One row holds the request, the stored facts that vary and the expected line. Values are given by
// position, so a field added or moved here shifts the meaning of every row in the list below.
struct CashCase
{
    const char *name;
    int group;
    bool periodic, typedOnConsultations, hasClass, citizen;
    VatBase base;
    LineChoice choice;
    // VAT already stored with the line. It comes back unchanged under VatBase::Kept, as 7.5 does
    // in one row; the rows with another base pass an empty value and expect a computed VAT.
    Currency keptVat;
    // what is saved
    int qty;
    // The discount is for the whole line, but vat is for one unit: 3 at 100 less 30 leaves 270,
    // which is 90 a unit, and 15 % of that is 13.5.
    Currency price, discount, ratio, vat;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// CashCase; a failing row then shows its name instead of a dump of its bytes.
void PrintTo(const CashCase &c, std::ostream *os)
{
    *os << c.name;
}

class CashLinePricing : public ::testing::TestWithParam<CashCase>
{};

TEST_P(CashLinePricing, TakesOnlyWhatTheUserChooses)
{
    const CashCase &c = GetParam();
    // The list price 99.4 and the offer price 80.2 have fractions, so a price taken from the
    // stored row comes out rounded up, as 100 or 81. The percentages 5 and 10 would show in the
    // ratio if the single one were not used.
    const ServiceFacts service{c.group, m("99.4"), m("80.2"), Currency(5), Currency(10)};
    // The class percentage is 10 even where hasClass is false, so the flag and not the percentage
    // decides: the citizen row, which has no class, expects a discount of 0 and not 10.
    const CashPatientFacts patient{c.hasClass, Currency(10), c.citizen};
    const LineMoney l =
        PriceCashLine(service, patient, c.choice, settings(c.base, c.typedOnConsultations), c.periodic, c.keptVat);
    EXPECT_EQ(l.qty, c.qty);
    EXPECT_EQ(l.unitPrice, c.price);
    EXPECT_EQ(l.patDisc, c.discount);
    EXPECT_EQ(l.vatRatio, c.ratio);
    EXPECT_EQ(l.vatB, c.vat);
    EXPECT_TRUE(l.coDisc.isZero());
}

// Each choice reads quantity, typed price, whether the offer price is wanted, typed discount.
// Where typing is not allowed the stored price wins: the periodic consultation at the offer price
// turns 80.2 into 81, takes the class's 10 % as 8.1 and, with VAT before deduction, 15 % of 81 as
// 12.15. A typed -20 counts as 0; otherwise VAT after deduction on 2 at 100 would be 16.5 a unit
// instead of 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, CashLinePricing,
    ::testing::Values(
        // A patient of a 10 % class sends a discount of 60: the class's 10 % of the typed 100 stands.
        CashCase{"class discount, not the typed one",
                 2,
                 false,
                 true,
                 true,
                 false,
                 VatBase::BeforeDeduction,
                 {1, Currency(100), false, Currency(60)},
                 {},
                 1,
                 Currency(100),
                 Currency(10),
                 Currency(15),
                 Currency(15)},
        CashCase{"class discount of the whole line",
                 2,
                 false,
                 true,
                 true,
                 false,
                 VatBase::AfterDeduction,
                 {3, Currency(100), false, Currency(0)},
                 {},
                 3,
                 Currency(100),
                 Currency(30),
                 Currency(15),
                 m("13.5")},
        CashCase{"typed discount without a class",
                 2,
                 false,
                 true,
                 false,
                 false,
                 VatBase::AfterDeduction,
                 {3, Currency(100), false, Currency(30)},
                 {},
                 3,
                 Currency(100),
                 Currency(30),
                 Currency(15),
                 m("13.5")},
        CashCase{"a citizen exempt from tax",
                 2,
                 false,
                 true,
                 false,
                 true,
                 VatBase::BeforeDeduction,
                 {1, Currency(100), false, Currency(0)},
                 {},
                 1,
                 Currency(100),
                 Currency(0),
                 Currency(0),
                 Currency(0)},
        CashCase{"no tax base keeps the stored VAT",
                 2,
                 false,
                 true,
                 false,
                 false,
                 VatBase::Kept,
                 {2, Currency(100), false, Currency(0)},
                 m("7.5"),
                 2,
                 Currency(100),
                 Currency(0),
                 Currency(15),
                 m("7.5")},
        // The line saves no discount below 0, so its VAT after deduction is on the whole price.
        CashCase{"a negative typed discount is none",
                 2,
                 false,
                 true,
                 false,
                 false,
                 VatBase::AfterDeduction,
                 {2, Currency(100), false, Currency(-20)},
                 {},
                 2,
                 Currency(100),
                 Currency(0),
                 Currency(15),
                 Currency(15)},
        CashCase{"quantity 0 becomes 1",
                 2,
                 false,
                 true,
                 false,
                 false,
                 VatBase::BeforeDeduction,
                 {0, Currency(40), false, Currency(0)},
                 {},
                 1,
                 Currency(40),
                 Currency(0),
                 Currency(15),
                 Currency(6)},
        // A periodic consultation without the setting: the list price rounded up, quantity 1.
        CashCase{"periodic consultation from the list",
                 1,
                 true,
                 false,
                 false,
                 false,
                 VatBase::BeforeDeduction,
                 {4, Currency(20), false, Currency(0)},
                 {},
                 1,
                 Currency(100),
                 Currency(0),
                 Currency(15),
                 Currency(15)},
        CashCase{"periodic consultation at the offer price",
                 1,
                 true,
                 false,
                 true,
                 false,
                 VatBase::BeforeDeduction,
                 {1, Currency(20), true, Currency(0)},
                 {},
                 1,
                 Currency(81),
                 m("8.1"),
                 Currency(15),
                 m("12.15")},
        CashCase{"periodic consultation typed with the setting",
                 1,
                 true,
                 true,
                 false,
                 false,
                 VatBase::BeforeDeduction,
                 {2, Currency(20), false, Currency(0)},
                 {},
                 2,
                 Currency(20),
                 Currency(0),
                 Currency(15),
                 Currency(3)},
        CashCase{"consultation quantity without the setting",
                 1,
                 false,
                 false,
                 false,
                 false,
                 VatBase::BeforeDeduction,
                 {3, Currency(20), false, Currency(0)},
                 {},
                 1,
                 Currency(20),
                 Currency(0),
                 Currency(15),
                 Currency(3)}));

struct CompanyCase
{
    const char *name;
    int group;
    bool periodic, specialCost, citizen;
    LineChoice choice;
    int qty;
    // curProcCost is the cost before the group's discount, price is the unit price charged: 200
    // and 180 from the list, 150 and 135 with a special cost. A typed price of 20 leaves
    // curProcCost at 200.
    Currency price, curProcCost, ratio, vat;
};

void PrintTo(const CompanyCase &c, std::ostream *os)
{
    *os << c.name;
}

class CompanyLinePricing : public ::testing::TestWithParam<CompanyCase>
{};

// List 200, contract cost 150, the group's discount 10 %, insurance rounding up.
TEST_P(CompanyLinePricing, TakesTheContractPriceUnlessTyped)
{
    const CompanyCase &c = GetParam();
    ContractServiceFacts service;
    service.terms.hasTerms = true;
    service.terms.grDiscount = Currency(10);
    service.terms.procCost = Currency(200);
    // servCost counts only when hasSpecialCost is set; otherwise the price starts from procCost.
    // 200 less 10 % is 180, and 150 less 10 % is 135. Both are whole numbers, so rounding up
    // changes neither.
    service.terms.servCost = Currency(150);
    service.groupId = c.group;
    service.serviceVat = Currency(5);
    service.groupVat = Currency(10);
    service.hasSpecialCost = c.specialCost;
    service.citizen = c.citizen;
    // settings() leaves typing on consultations allowed, yet the company consultation row still
    // gets quantity 1 and price 180 from a sent 3 at 20, so the setting does not open that line.
    // The empty last argument is the VAT to keep, which plays no part with VAT before deduction.
    const CompanyLinePrice p = PriceCompanyLine(service, c.choice, settings(), c.periodic, {});
    EXPECT_EQ(p.money.qty, c.qty);
    EXPECT_EQ(p.money.unitPrice, c.price);
    EXPECT_EQ(p.curProcCost, c.curProcCost);
    EXPECT_EQ(p.money.vatRatio, c.ratio);
    // VAT before deduction is still taken on the contract price and not on the list price: 15 % of
    // 180 is 27, where 200 would give 30. The group's discount is part of the unit price, not a
    // deduction from it.
    EXPECT_EQ(p.money.vatB, c.vat);
    // The group's 10 % is already inside the unit price, so a discount here as well would take it
    // off twice.
    EXPECT_TRUE(p.money.patDisc.isZero());
    EXPECT_TRUE(p.money.coDisc.isZero());
}

// Each row sends a price of 20, and it survives in just two of them: the hand-priced group 15 and
// the periodic line. Elsewhere the contract decides. The quantity sent is kept except on the
// consultation, where 3 becomes 1.
INSTANTIATE_TEST_SUITE_P(Cases, CompanyLinePricing,
                         ::testing::Values(CompanyCase{"contracted at 180, sent at 20",
                                                       2,
                                                       false,
                                                       false,
                                                       false,
                                                       {1, Currency(20), false, {}},
                                                       1,
                                                       Currency(180),
                                                       Currency(200),
                                                       Currency(15),
                                                       Currency(27)},
                                           CompanyCase{"the contract's special cost",
                                                       2,
                                                       false,
                                                       true,
                                                       false,
                                                       {2, Currency(20), false, {}},
                                                       2,
                                                       Currency(135),
                                                       Currency(150),
                                                       Currency(15),
                                                       m("20.25")},
                                           CompanyCase{"hand-priced group typed",
                                                       15,
                                                       false,
                                                       false,
                                                       false,
                                                       {2, Currency(20), false, {}},
                                                       2,
                                                       Currency(20),
                                                       Currency(200),
                                                       Currency(15),
                                                       Currency(3)},
                                           CompanyCase{"periodic line typed",
                                                       2,
                                                       true,
                                                       false,
                                                       false,
                                                       {3, Currency(20), false, {}},
                                                       3,
                                                       Currency(20),
                                                       Currency(200),
                                                       Currency(15),
                                                       Currency(3)},
                                           CompanyCase{"consultation quantity is 1",
                                                       1,
                                                       false,
                                                       false,
                                                       false,
                                                       {3, Currency(20), false, {}},
                                                       1,
                                                       Currency(180),
                                                       Currency(200),
                                                       Currency(15),
                                                       Currency(27)},
                                           CompanyCase{"a citizen exempt from tax",
                                                       2,
                                                       false,
                                                       false,
                                                       true,
                                                       {1, Currency(20), false, {}},
                                                       1,
                                                       Currency(180),
                                                       Currency(200),
                                                       Currency(0),
                                                       Currency(0)}));

TEST(LinePricing, WhatTheEditorsLetTheUserType)
{
    struct Case
    {
        int billType;
        bool periodic;
        int group;
        bool typedOnConsultations;
        bool price, qty;
    };
    // On a cash bill only a periodic consultation without the setting loses its typed price, while
    // any cash consultation without the setting loses its typed quantity. On a company bill the
    // price is typed for group 15 or a periodic line, and the quantity is typed except on a
    // consultation, which stays closed even with the setting on.
    const Case cases[] = {
        {CashBill, false, 1, false, true, false},   {CashBill, false, 2, false, true, true},
        {CashBill, true, 1, false, false, false},   {CashBill, true, 1, true, true, true},
        {CashBill, true, 2, false, true, true},     {CompanyBill, false, 2, true, false, true},
        {CompanyBill, false, 15, true, true, true}, {CompanyBill, false, 1, true, false, false},
        {CompanyBill, true, 1, true, true, false},  {CompanyBill, true, 2, false, true, true},
    };
    // The loop variable must stay a reference: its address minus the start of the array is the row
    // number printed on failure, and a copy would make that subtraction meaningless.
    for (const Case &c : cases) {
        EXPECT_EQ(PriceIsTyped(c.billType, c.periodic, c.group, c.typedOnConsultations), c.price) << &c - cases;
        // The periodic flag is not passed: whether a quantity is typed depends on bill type, group
        // and setting, so a periodic and a plain row that agree in these three get the same
        // answer.
        EXPECT_EQ(QuantityIsTyped(c.billType, c.group, c.typedOnConsultations), c.qty) << &c - cases;
    }
}

// The footer's note: the price the VAT is taken on and, after deduction,
// that a discount on the whole invoice does not lower it; nothing when no
// VAT is charged.
TEST(LinePricing, TheFooterSaysWhatTheVatIsTakenOn)
{
    const struct
    {
        bool useTax;
        VatBase base;
        const char *english;
    } cases[] = {
        {true, VatBase::AfterDeduction,
         "VAT is on each service's price after its own discount; a discount on the whole "
         "invoice does not lower the VAT."},
        {true, VatBase::BeforeDeduction, "VAT is on each service's price before any discount."},
        {true, VatBase::Kept, ""},
        {false, VatBase::AfterDeduction, ""},
    };
    for (const auto &c : cases) {
        // This local hides the settings() helper of the same name, so the rest of the pricing
        // settings keep their own defaults, and a row varies just the tax switch and the VAT base.
        PricingSettings settings;
        settings.tax.UseTax = c.useTax;
        settings.tax.One_ratio_for_all_services = true;
        settings.vatBase = c.base;
        EXPECT_EQ(HeaderDiscountVatNote(settings, false), QString::fromUtf8(c.english)) << &c - cases;
        // The other language is checked only for presence: *c.english is the terminating zero when
        // the text is empty, so this note must be empty exactly when the English one is.
        EXPECT_EQ(HeaderDiscountVatNote(settings, true).isEmpty(), !*c.english) << &c - cases;
    }
}

} // namespace
