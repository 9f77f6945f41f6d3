// The rounding a receipt prints under its lines: for invoices whose totals
// the centre's rounding modes 0 to 4 (and the insurance modes) round, with
// and without line discounts and with a discount typed on the header, the
// lines' nets plus the rounding (less a header discount, its own line) come
// to the invoice's net exactly.
#include "domain/billing/InvoiceFigures.h"
#include "domain/billing/InvoiceTotals.h"

#include <gtest/gtest.h>

using namespace billing;

namespace {

Currency m(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

LineMoney line(int qty, const char *price, const char *discount, const char *ratio)
{
    LineMoney l{qty, m(price), m(discount), {}, m(ratio), {}};
    l.vatB = LineVat(l, VatBase::AfterDeduction);
    return l;
}

TEST(ReceiptRounding, TheLinesAndTheRoundingComeToTheNet)
{
    const struct
    {
        const char *what;
        QVector<LineMoney> lines;
        int mode;
        const char *typed; // a discount typed on the header, nullptr for none
        const char *rounding;
    } cases[] = {
        // 4,312.50 of lines, 15 % VAT on 3,750: the total 4,312.50 rounded.
        {"up to the next integer", {line(1, "3750", "0", "15")}, 3, nullptr, "0.5"},
        {"fractions removed", {line(1, "3750", "0", "15")}, 1, nullptr, "-0.5"},
        {"a half stays in normal rounding", {line(1, "3750", "0", "15")}, 4, nullptr, "0"},
        {"up to the next half", {line(2, "33.10", "0", "15")}, 2, nullptr, "0.37"},
        {"unchanged", {line(2, "33.10", "0", "15")}, 0, nullptr, "0"},
        // 150.215 rounded up to 151, less the lines' discounts 10.30 rounded
        // up to 11: 0.785 - 0.70; down to 150 less 10: -0.215 + 0.30.
        {"line discounts rounded with the total",
         {line(1, "100.40", "10.30", "15"), line(3, "12.10", "0", "0")},
         3,
         nullptr,
         "0.085"},
        {"line discounts, fractions removed",
         {line(1, "100.40", "10.30", "15"), line(3, "12.10", "0", "0")},
         1,
         nullptr,
         "0.085"},
        {"a typed header discount is no rounding", {line(1, "3750", "0", "15")}, 3, "47.50", "0.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CashTotals totals = CashInvoiceTotals(c.lines, c.mode);
        const Currency patDisc = c.typed ? m(c.typed) : totals.patDisc;
        const Currency rounding = NetRounding(c.lines, totals.totalCost, patDisc);
        EXPECT_EQ(rounding, m(c.rounding));
        Currency lines;
        for (const LineMoney &l : c.lines)
            lines += CashLineNet(l);
        const Currency headerOnly = c.typed ? m(c.typed) : Currency();
        EXPECT_EQ(lines + rounding - headerOnly, InvoicePatientDebit(totals.totalCost, {}, patDisc));
    }

    // A company invoice: the insurance rounding of its total.
    LineMoney covered{2, m("45.30"), {}, m("30"), m("15"), {}};
    covered.vatB = LineVat(covered, VatBase::OnBear);
    const CompanyTotals company = CompanyInvoiceTotals({covered}, 8);
    const Currency rounding = NetRounding({covered}, company.totalCost, {});
    EXPECT_EQ(CompanyLineBear(covered) + rounding, InvoicePatientDebit(company.totalCost, company.coDisc, {}));
    EXPECT_EQ(rounding, m("0.31")) << "99.69 rounded up to 100";
}

} // namespace
