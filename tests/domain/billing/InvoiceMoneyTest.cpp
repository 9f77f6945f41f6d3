// The money of invoice lines and headers: line VAT by the
// tax base, class discounts, the totals of a cash and a company invoice, the
// header discount, the line checks and the close rule.
#include "domain/billing/InvoiceLines.h"
#include "domain/billing/InvoiceTotals.h"

#include <gtest/gtest.h>

using namespace billing;
using finance::MoneyRefusal;

namespace {

// Checks the arithmetic of invoice money from the single line up to closing an invoice, against
// tables and worked examples. LineMoney values are written by position: quantity, unit price,
// whole-line discount, company share, VAT ratio in percent and VAT per unit. The last one has to
// be filled from LineVat before line nets or invoice totals are taken, because those add up the
// stored VAT. Whole numbers stand for Currency directly, and decimals go through this helper,
// which requires text that parses.
Currency m(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

struct VatCase
{
    const char *what;
    LineMoney line;
    VatBase base;
    const char *unitVat;
    const char *lineVat;
};

class LineVatTable : public ::testing::TestWithParam<VatCase>
{};

// LineVat gives the VAT of one unit. Storing it in a copy of the line comes first because
// LineVatTotal multiplies the stored value by the quantity.
TEST_P(LineVatTable, UnitAndLineVat)
{
    const VatCase &c = GetParam();
    LineMoney line = c.line;
    line.vatB = LineVat(line, c.base);
    EXPECT_EQ(line.vatB, m(c.unitVat)) << c.what;
    EXPECT_EQ(LineVatTotal(line), m(c.lineVat)) << c.what;
}

// After deduction: 30 / 3 = 10 off the price, 15 % of 90 = 13.5. On the bear of a company line:
// (180 - 76) / 2 = 52 per unit, 15 % of that is 7.8; a cash line on the same base keeps its full
// price, 15 % of 90 = 13.5, despite its discount of 20. A ratio of 0 clears a stored VAT, whereas
// Kept leaves it. 12.5 % of 33.33 is 4.16625, rounded to 4.1663. Cases are named by index because
// test names may not contain the spaces and commas of the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Table, LineVatTable,
    ::testing::Values(
        VatCase{"before deduction", {3, 100, 30, 0, 15, 0}, VatBase::BeforeDeduction, "15", "45"},
        // The whole-line discount comes off the unit price divided by the quantity.
        VatCase{"after deduction", {3, 100, 30, 0, 15, 0}, VatBase::AfterDeduction, "13.5", "40.5"},
        VatCase{"after deduction, one unit", {1, 100, 10, 0, 15, 0}, VatBase::AfterDeduction, "13.5", "13.5"},
        VatCase{"on the bear of a company line", {2, 90, 0, 76, 15, 0}, VatBase::OnBear, "7.8", "15.6"},
        VatCase{"on the bear of a cash line", {2, 90, 20, 0, 15, 0}, VatBase::OnBear, "13.5", "27"},
        VatCase{"no ratio", {2, 90, 0, 0, 0, m("4")}, VatBase::BeforeDeduction, "0", "0"},
        VatCase{"no base keeps the line's own", {2, 90, 0, 0, 15, m("4.25")}, VatBase::Kept, "4.25", "8.5"},
        VatCase{"a ratio with decimals",
                {1, m("33.33"), 0, 0, m("12.5"), 0},
                VatBase::BeforeDeduction,
                "4.1663",
                "4.1663"}),
    [](const auto &info) { return std::to_string(info.index); });

TEST(LineMoneyRules, ClassDiscountCoversTheWholeLine)
{
    // Unit price times percent times quantity: 100 × 10 % × 3 = 30, and below 35.5 × 12.5 % × 2 =
    // 8.875.
    EXPECT_EQ(ClassLineDiscount(100, 10, 3), Currency(30));
    EXPECT_EQ(ClassLineDiscount(m("35.5"), m("12.5"), 2), m("8.875"));
    // 10 % of 3 × 33.3 is 9.99. The last argument asks for a whole amount, which makes it 10;
    // without it the fraction stays.
    EXPECT_EQ(LineDiscountOfPercent(m("33.3"), 3, 10, true), Currency(10));
    EXPECT_EQ(LineDiscountOfPercent(m("33.3"), 3, 10, false), m("9.99"));
    const LineMoney line{3, 100, 30, 0, 15, m("13.5")};
    EXPECT_EQ(LineDiscountPercent(line), 10);
    // With quantity 0 there is no gross to divide by, and the percentage is 0.
    EXPECT_EQ(LineDiscountPercent(LineMoney{0, 100, 30, 0, 0, 0}), 0);
    // With its fraction: 3.50 of 212.23 is 1.6492 %, never 2 %.
    EXPECT_EQ(LineDiscountPercent(LineMoney{1, m("212.23"), m("3.5"), 0, 0, 0}), m("1.6492"));
    // The cash net is 300 - 30 + 3 × 13.5 = 310.5. The company line's bear is 180 - 144 + 27 = 63,
    // so the VAT falls to the patient's side.
    EXPECT_EQ(CashLineNet(line), m("310.5"));
    EXPECT_EQ(CompanyLineBear(LineMoney{1, 180, 0, 144, 15, 27}), Currency(63));
}

// The centre's check 2: service A at 100 with a class discount of 10 %,
// service B at 35 without one, 15 % VAT on both, rounding mode 3.
QVector<LineMoney> check2Lines(VatBase base, Currency ratio)
{
    // The lines start with VAT 0, and the loop fills it in once price, discount and ratio are set,
    // since LineVat works from them.
    QVector<LineMoney> lines{{1, 100, ClassLineDiscount(100, 10, 1), 0, ratio, 0}, {1, 35, 0, 0, ratio, 0}};
    for (LineMoney &l : lines)
        l.vatB = LineVat(l, base);
    return lines;
}

TEST(InvoiceTotalsRules, CashInvoiceOfCheckTwo)
{
    const CashTotals before = CashInvoiceTotals(check2Lines(VatBase::BeforeDeduction, 15), 3);
    EXPECT_EQ(before.patDisc, Currency(10));
    EXPECT_EQ(before.vat, m("20.25"));
    EXPECT_EQ(before.totalCost, Currency(156));
    EXPECT_EQ(InvoicePatientDebit(before.totalCost, {}, before.patDisc), Currency(146));

    const CashTotals after = CashInvoiceTotals(check2Lines(VatBase::AfterDeduction, 15), 3);
    EXPECT_EQ(after.vat, m("18.75"));
    EXPECT_EQ(after.totalCost, Currency(154));
    EXPECT_EQ(InvoicePatientDebit(after.totalCost, {}, after.patDisc), Currency(144));

    const CashTotals citizen = CashInvoiceTotals(check2Lines(VatBase::BeforeDeduction, 0), 3);
    EXPECT_EQ(citizen.vat, Currency());
    EXPECT_EQ(citizen.totalCost, Currency(135));
}

TEST(InvoiceTotalsRules, DiscountsAboveTheGrossAreDroppedAndCompanySharesAdd)
{
    // The discounts are compared with the gross as sums, and when they pass it they are dropped
    // altogether, not cut down to 15.
    const CashTotals t = CashInvoiceTotals({{1, 10, 8, 0, 0, 0}, {1, 5, 8, 0, 0, 0}}, 0);
    EXPECT_EQ(t.patDisc, Currency()) << "16 of discount on 15 of gross";
    EXPECT_EQ(t.totalCost, Currency(15));

    // Company shares 144 + 76 = 220; gross 270 plus VAT 40.5 is 310.5, rounded to 311 in mode 8;
    // the patient owes 311 - 220 = 91.
    const CompanyTotals c = CompanyInvoiceTotals({{1, 180, 0, 144, 15, 27}, {1, 90, 0, 76, 15, m("13.5")}}, 8);
    EXPECT_EQ(c.coDisc, Currency(220));
    EXPECT_EQ(c.vat, m("40.5"));
    EXPECT_EQ(c.totalCost, Currency(311));
    EXPECT_EQ(InvoicePatientDebit(c.totalCost, c.coDisc, {}), Currency(91));
    EXPECT_EQ(CashInvoiceTotals({}, 3).totalCost, Currency());
}

// The arguments after the totals are the lines' discount sum, the typed discount if there is one,
// the stored discount, and whether a line changed. An empty result means the typed value is
// refused.
TEST(InvoiceTotalsRules, HeaderDiscount)
{
    const CashTotals t{Currency(156), Currency(), m("20.25")};
    // Lines with a discount decide it.
    EXPECT_EQ(CashHeaderDiscount({156, 10, 0}, 10, Currency(50), 0, false), Currency(10));
    // A typed one while no line has one, within the total.
    EXPECT_EQ(CashHeaderDiscount(t, 0, Currency(50), 0, false), Currency(50));
    // The total of 156 is the upper limit, and a negative discount is refused as well.
    EXPECT_EQ(CashHeaderDiscount(t, 0, Currency(157), 0, false), std::nullopt);
    EXPECT_EQ(CashHeaderDiscount(t, 0, Currency(-1), 0, false), std::nullopt);
    // The stored one stays until a line changes.
    EXPECT_EQ(CashHeaderDiscount(t, 0, std::nullopt, Currency(50), false), Currency(50));
    EXPECT_EQ(CashHeaderDiscount(t, 0, std::nullopt, Currency(50), true), Currency());
    EXPECT_EQ(HeaderDiscountOfPercent(156, 10), m("15.6"));
}

struct LineCheckCase
{
    const char *what;
    int billType;
    int procId;
    LineMoney line;
    MoneyRefusal refusal;
    // Compared when the line is accepted; the 0 in refused rows has no meaning.
    int qtyAfter;
};

class LineChecks : public ::testing::TestWithParam<LineCheckCase>
{};

// CheckLine can change the line it is given, so it works on a copy and the quantity is read back
// afterwards.
TEST_P(LineChecks, RefuseOrAdjust)
{
    const LineCheckCase &c = GetParam();
    LineMoney line = c.line;
    EXPECT_EQ(CheckLine(c.billType, c.procId, line), c.refusal) << c.what;
    if (c.refusal == MoneyRefusal::None) {
        EXPECT_EQ(line.qty, c.qtyAfter) << c.what;
    }
}

// The two bill types differ on purpose in the table: quantity 0 becomes 1 on a cash line but is
// refused on a company line, and a missing service has its own refusal in each. Procedure -1
// passes on a company line, 0 does not. Limits are tested one step beyond: 256 over 255, discount
// 51 over 50, share 11 over 10.
INSTANTIATE_TEST_SUITE_P(
    Table, LineChecks,
    ::testing::Values(
        LineCheckCase{"cash line", 1, 5, {2, 50, 10, 0, 0, 0}, MoneyRefusal::None, 2},
        LineCheckCase{"cash without service", 1, 0, {1, 50, 0, 0, 0, 0}, MoneyRefusal::InvalidProcId, 0},
        LineCheckCase{"quantity 0 becomes 1", 1, 5, {0, 50, 0, 0, 0, 0}, MoneyRefusal::None, 1},
        LineCheckCase{"discount above gross", 1, 5, {1, 50, 51, 0, 0, 0}, MoneyRefusal::InvalidDiscount, 0},
        LineCheckCase{"quantity above 255", 1, 5, {256, 1, 0, 0, 0, 0}, MoneyRefusal::IncorrectQty, 0},
        LineCheckCase{"company line", 2, 5, {1, 180, 0, 144, 0, 0}, MoneyRefusal::None, 1},
        LineCheckCase{"day complement", 2, -1, {1, 14, 0, 0, 0, 0}, MoneyRefusal::None, 1},
        LineCheckCase{"company without service", 2, 0, {1, 1, 0, 0, 0, 0}, MoneyRefusal::InvalidProcName, 0},
        LineCheckCase{"company quantity 0", 2, 5, {0, 1, 0, 0, 0, 0}, MoneyRefusal::IncorrectQty, 0},
        LineCheckCase{"negative price", 2, 5, {1, -1, 0, 0, 0, 0}, MoneyRefusal::IncorrectCost, 0},
        LineCheckCase{"share above gross", 2, 5, {1, 10, 0, 11, 0, 0}, MoneyRefusal::InvalidDiscount, 0}),
    [](const auto &info) { return std::to_string(info.index); });

// Remaining lines, an earlier void or a missing invoice lead to Keep whatever the amount.
// Otherwise Remove needs an unpaid invoice that is the last number and has no voucher; failing one
// of these, it is voided, and a paid amount is returned as the refund.
TEST(CloseRuleTable, RefundThenRemoveOrVoid)
{
    struct Case
    {
        bool exists, hasLines, voided;
        int amount;
        bool hasVoucher, isLast;
        CloseOutcome::Action action;
        int refund;
    };
    const Case cases[] = {
        {true, true, false, 146, true, true, CloseOutcome::Keep, 0}, // lines: nothing to do
        {true, false, true, 0, false, true, CloseOutcome::Keep, 0}, // voided already
        {false, false, false, 0, false, true, CloseOutcome::Keep, 0}, // nothing stored
        {true, false, false, 0, false, true, CloseOutcome::Remove, 0}, // never paid, last number
        {true, false, false, 0, false, false, CloseOutcome::Void, 0}, // a later invoice exists
        {true, false, false, 0, true, true, CloseOutcome::Void, 0}, // a voucher refers to it
        {true, false, false, 146, false, true, CloseOutcome::Void, 146}, // paid: refunded, then voided
    };
    for (const Case &c : cases) {
        const CloseOutcome out = CloseRule(c.exists, c.hasLines, c.voided, c.amount, c.hasVoucher, c.isLast);
        EXPECT_EQ(out.action, c.action);
        EXPECT_EQ(out.refund, Currency(c.refund));
    }
    // Paying exactly the due amount is allowed, one more is not.
    EXPECT_TRUE(FirstPaymentFits(146, 146));
    EXPECT_FALSE(FirstPaymentFits(147, 146));
    EXPECT_EQ(InvoiceDue(146, 100), Currency(46));
}

} // namespace
