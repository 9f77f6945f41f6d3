// The visit as one unit: the lines of a patient's company invoices of one
// contract and date rewritten in order, the complement line moved to the
// invoice last edited, the headers and the patient's ledger difference.
#include "domain/billing/CompanyDay.h"

#include "domain/billing/InvoiceRounding.h"

#include <gtest/gtest.h>

using namespace billing;

namespace {

constexpr int UpToInteger = 8;

// The centre's check 5: group discount 10 %, bear 20 %, the class's visit
// bear 50 with IsMaxDayBear off, every other limit unset.
ServiceTerms terms()
{
    ServiceTerms t;
    t.hasTerms = true;
    t.grBearType = BearPercent;
    t.grDiscount = 10;
    t.grBearPercent = 20;
    t.grBearAmount = t.grMaxDayBear = t.grCoverage = Currency(-1);
    t.servDiscount = t.servBearPercent = t.servBearAmount = t.servCoverage = Currency(-1);
    return t;
}

DayLine line(int bill, int row, int proc, Currency price, Currency stored = {})
{
    DayLine l;
    l.billId = bill;
    l.rowId = row;
    l.procId = proc;
    l.groupId = 2;
    l.unitPrice = price;
    l.coDisc = stored;
    l.terms = terms();
    return l;
}

DayLine complement(int bill, int row, Currency price)
{
    DayLine l;
    l.billId = bill;
    l.rowId = row;
    l.procId = -1;
    l.groupId = -1;
    l.unitPrice = price;
    return l;
}

DayInput visit(QVector<DayLine> lines, QVector<DayInvoice> invoices)
{
    DayInput in;
    in.lines = std::move(lines);
    in.invoices = std::move(invoices);
    in.limits.maxDayBear = 50;
    in.limits.isMaxDayBear = false;
    in.roundingInsuranceInvoice = UpToInteger;
    return in;
}

const InvoiceRecompute &invoice(const DayRebuild &r, int bill)
{
    for (const InvoiceRecompute &i : r.invoices)
        if (i.billId == bill)
            return i;
    static const InvoiceRecompute none;
    ADD_FAILURE() << "no invoice " << bill;
    return none;
}

Currency rewritten(const DayRebuild &r, int bill, int row)
{
    for (const LineRewrite &w : r.rewrites)
        if (w.billId == bill && w.rowId == row)
            return w.coDisc;
    ADD_FAILURE() << "line " << bill << "/" << row << " not rewritten";
    return {};
}

TEST(CompanyDay, CheckFiveFirstServiceGetsTheComplement)
{
    // The first service, just entered with no share yet, on a new invoice.
    const DayRebuild r = RebuildDay(visit({line(1, 1, 940, 180)}, {{1, {}, {}, {}}}), 1);
    EXPECT_EQ(rewritten(r, 1, 1), Currency(144));
    EXPECT_EQ(r.complementBillId, 1);
    EXPECT_EQ(r.complementPrice, Currency(14));
    EXPECT_EQ(invoice(r, 1).totalCost, Currency(194));
    EXPECT_EQ(invoice(r, 1).coDisc, Currency(144));
    EXPECT_EQ(r.ledgerDifference, Currency(50));

    // The visit rebuilt again as stored changes nothing.
    const DayRebuild again =
        RebuildDay(visit({line(1, 1, 940, 180, 144), complement(1, 2, 14)}, {{1, 194, 144, {}}}), 1);
    EXPECT_TRUE(again.rewrites.isEmpty());
    EXPECT_TRUE(again.removedComplements.isEmpty());
    EXPECT_EQ(again.complementBillId, 0);
    EXPECT_EQ(again.ledgerDifference, Currency(0));
}

TEST(CompanyDay, SecondServiceTakesTheComplementsPlace)
{
    // Stored: 180 (company 144) and the complement 14; the new line of 90.
    const DayInput in =
        visit({line(1, 1, 940, 180, 144), complement(1, 2, 14), line(1, 3, 941, 90)}, {{1, 194, 144, {}}});
    const DayRebuild r = RebuildDay(in, 1);
    EXPECT_EQ(rewritten(r, 1, 3), Currency(76));
    EXPECT_EQ(r.rewrites.size(), 1) << "the first line keeps its share";
    EXPECT_EQ(r.removedComplements, (QVector<QPair<int, int>>{{1, 2}}));
    EXPECT_EQ(r.complementBillId, 0);
    EXPECT_EQ(invoice(r, 1).totalCost, Currency(270));
    EXPECT_EQ(invoice(r, 1).coDisc, Currency(220));
    EXPECT_EQ(invoice(r, 1).newNet, Currency(50)) << "the day's patient share";
    EXPECT_EQ(r.ledgerDifference, Currency(0));
}

// The visit's bear is Total_Cost − Co_disc, VAT included, for the complement
// and for the visit's limit alike: a visit bear of 50 with services of 180
// and 90 (bear 20 %), VAT of 0 or 15 % on each tax base, the bear a value
// the visit costs (IsMaxDayBear off) or a maximum (on).
TEST(CompanyDay, TheVisitsBearCountsItsVat)
{
    struct Case
    {
        const char *what;
        int services;
        int vat;
        VatBase base;
        bool isMaxDayBear;
        const char *complement, *patient;
    } cases[] = {
        {"one, no VAT, off", 1, 0, VatBase::BeforeDeduction, false, "14", "50"},
        {"one, no VAT, on", 1, 0, VatBase::BeforeDeduction, true, "0", "36"},
        {"one, before deduction, off: 63 is above 50", 1, 15, VatBase::BeforeDeduction, false, "0", "63"},
        {"one, before deduction, on", 1, 15, VatBase::BeforeDeduction, true, "0", "63"},
        {"one, after deduction, off", 1, 15, VatBase::AfterDeduction, false, "0", "63"},
        {"one, on the bear, off: 41.4 and 8.6", 1, 15, VatBase::OnBear, false, "8.6", "50"},
        {"one, on the bear, on: 41.4 rounded up", 1, 15, VatBase::OnBear, true, "0", "42"},
        {"two, no VAT, off", 2, 0, VatBase::BeforeDeduction, false, "0", "50"},
        {"two, no VAT, on", 2, 0, VatBase::BeforeDeduction, true, "0", "50"},
        {"two, before deduction, off: the second's bear 0", 2, 15, VatBase::BeforeDeduction, false, "0", "77"},
        {"two, before deduction, on", 2, 15, VatBase::BeforeDeduction, true, "0", "77"},
        {"two, after deduction, on", 2, 15, VatBase::AfterDeduction, true, "0", "77"},
        {"two, on the bear, off: 8.6 of the second borne", 2, 15, VatBase::OnBear, false, "0", "51.6"},
        {"two, on the bear, on", 2, 15, VatBase::OnBear, true, "0", "51.6"},
    };
    for (const Case &c : cases) {
        QVector<DayLine> lines{line(1, 1, 940, 180)};
        if (c.services == 2)
            lines.push_back(line(1, 2, 941, 90));
        for (DayLine &l : lines)
            l.vatRatio = c.vat;
        DayInput in = visit(lines, {{1, {}, {}, {}}});
        in.vatBase = c.base;
        in.limits.isMaxDayBear = c.isMaxDayBear;
        const DayRebuild r = RebuildDay(in, 1);
        EXPECT_EQ(r.complementPrice, *Currency::parse(QString::fromLatin1(c.complement))) << c.what;
        EXPECT_EQ(invoice(r, 1).newNet, *Currency::parse(QString::fromLatin1(c.patient))) << c.what;
    }
}

TEST(CompanyDay, VisitCoverageLeavesThePatientMoreThanTheVisitBear)
{
    DayInput in = visit({line(1, 1, 940, 180)}, {{1, {}, {}, {}}});
    in.limits.dayCoverage = 100;
    const DayRebuild r = RebuildDay(in, 1);
    EXPECT_EQ(rewritten(r, 1, 1), Currency(100));
    EXPECT_EQ(r.complementBillId, 0);
    EXPECT_EQ(invoice(r, 1).newNet, Currency(80));
}

TEST(CompanyDay, TheComplementMovesToTheInvoiceLastEdited)
{
    // Invoice 1: 180 with its complement 14; invoice 2 gets a service of 10
    // (bear 2): the complement, now 12, moves to invoice 2.
    const DayInput in = visit({line(1, 1, 940, 180, 144), complement(1, 2, 14), line(2, 1, 942, 10)},
                              {{1, 194, 144, {}}, {2, {}, {}, {}}});
    const DayRebuild r = RebuildDay(in, 2);
    EXPECT_EQ(rewritten(r, 2, 1), Currency(8));
    EXPECT_EQ(r.removedComplements, (QVector<QPair<int, int>>{{1, 2}}));
    EXPECT_EQ(r.complementBillId, 2);
    EXPECT_EQ(r.complementPrice, Currency(12));
    EXPECT_EQ(invoice(r, 1).newNet, Currency(36));
    EXPECT_EQ(invoice(r, 2).newNet, Currency(14));
    EXPECT_EQ(r.ledgerDifference, Currency(0)) << "the visit still owes 50";

    // Deleting the first invoice's line: the second invoice's line is the
    // visit's first now and keeps its share; the complement, 48 now, stays
    // on the invoice that still holds a real line.
    const DayInput after = visit({line(1, 1, 940, 180, 144), line(2, 1, 942, 10, 8), complement(2, 2, 12)},
                                 {{1, 180, 144, {}}, {2, 22, 8, {}}});
    const DayRebuild d = DeleteLineAndRebuild(after, {{1, 1}}, 1);
    EXPECT_EQ(d.deleted, (QVector<QPair<int, int>>{{1, 1}}));
    EXPECT_TRUE(d.rewrites.isEmpty());
    EXPECT_EQ(d.removedComplements, (QVector<QPair<int, int>>{{2, 2}}));
    EXPECT_EQ(d.complementBillId, 2);
    EXPECT_EQ(d.complementPrice, Currency(48));
    EXPECT_EQ(invoice(d, 1).totalCost, Currency());
    EXPECT_EQ(invoice(d, 2).newNet, Currency(50));
    EXPECT_EQ(d.ledgerDifference, Currency(0));
}

TEST(CompanyDay, DeletingTheFirstLineGivesTheSecondTheWholeVisitBear)
{
    // 180 (144) and 90 (76): without the first, 90 bears 18 and the company 72.
    const DayInput in = visit({line(1, 1, 940, 180, 144), line(1, 2, 941, 90, 76)}, {{1, 270, 220, {}}});
    const DayRebuild r = DeleteLineAndRebuild(in, {{1, 1}}, 1);
    EXPECT_EQ(rewritten(r, 1, 2), Currency(72));
    EXPECT_EQ(r.complementBillId, 1);
    EXPECT_EQ(r.complementPrice, Currency(32));
    EXPECT_EQ(invoice(r, 1).totalCost, Currency(122));
    EXPECT_EQ(invoice(r, 1).newNet, Currency(50));

    // The last real line gone: no complement is left behind.
    const DayRebuild empty = DeleteLineAndRebuild(
        visit({line(1, 1, 940, 180, 144), complement(1, 2, 14)}, {{1, 194, 144, {}}}), {{1, 1}}, 1);
    EXPECT_EQ(empty.removedComplements.size(), 1);
    EXPECT_EQ(empty.complementBillId, 0);
    EXPECT_EQ(invoice(empty, 1).totalCost, Currency());
    EXPECT_EQ(empty.ledgerDifference, Currency(-50));
}

// A visit bear that is only a maximum is topped up only on a visit holding
// a periodic invoice with a service: a service of 60 at a bear of 20 %
// leaves the patient 12, and a periodic course 50 with a complement of 38.
TEST(CompanyDay, AMaximumVisitBearIsToppedUpOnlyOnAPeriodicVisit)
{
    struct Case
    {
        const char *what;
        bool isMaxDayBear;
        bool periodic1, periodic2; // the headers of invoices 1 and 2
        bool secondService; // invoice 2 holds a service of 60 too
        int complementBill;
        const char *complement, *net1, *net2;
    } cases[] = {
        {"a maximum, an ordinary invoice", true, false, false, false, 0, "0", "12", "0"},
        {"a maximum, a periodic invoice", true, true, false, false, 1, "38", "50", "0"},
        {"what a visit costs, a periodic invoice", false, true, false, false, 1, "38", "50", "0"},
        {"a maximum, a periodic header without a service", true, false, true, false, 0, "0", "12", "0"},
        {"a maximum, an ordinary and a periodic invoice", true, false, true, true, 2, "26", "12", "38"},
        {"a maximum, two ordinary invoices", true, false, false, true, 0, "0", "12", "12"},
    };
    for (const Case &c : cases) {
        QVector<DayLine> lines{line(1, 1, 940, 60)};
        if (c.secondService)
            lines.push_back(line(2, 1, 941, 60));
        DayInput in = visit(lines, {{1, {}, {}, {}, c.periodic1}, {2, {}, {}, {}, c.periodic2}});
        in.limits.isMaxDayBear = c.isMaxDayBear;
        const DayRebuild r = RebuildDay(in, c.secondService ? 2 : 1);
        EXPECT_EQ(rewritten(r, 1, 1), Currency(48)) << c.what;
        EXPECT_EQ(r.complementBillId, c.complementBill) << c.what;
        EXPECT_EQ(r.complementPrice, *Currency::parse(QString::fromLatin1(c.complement))) << c.what;
        EXPECT_EQ(invoice(r, 1).newNet, *Currency::parse(QString::fromLatin1(c.net1))) << c.what;
        EXPECT_EQ(invoice(r, 2).newNet, *Currency::parse(QString::fromLatin1(c.net2))) << c.what;
    }
}

TEST(CompanyDay, VatFollowsTheShareByTheTaxBase)
{
    struct Case
    {
        VatBase base;
        Currency vatB;
    };
    const Case cases[] = {
        {VatBase::BeforeDeduction, 27}, // 15 % of 180
        {VatBase::OnBear, Currency::fromRaw(54000)}, // 15 % of 36
        {VatBase::Kept, 9}, // the stored VAT stays
    };
    for (const Case &c : cases) {
        DayLine l = line(1, 1, 940, 180, 100);
        l.vatRatio = 15;
        l.vatB = 9;
        DayInput in = visit({l}, {{1, 189, 100, 9}});
        in.limits.isMaxDayBear = true;
        in.vatBase = c.base;
        const DayRebuild r = RebuildDay(in, 1);
        ASSERT_EQ(r.rewrites.size(), 1);
        EXPECT_EQ(r.rewrites[0].coDisc, Currency(144));
        EXPECT_EQ(r.rewrites[0].vatB, c.vatB) << int(c.base);
        EXPECT_EQ(invoice(r, 1).vat, c.vatB);
    }
}

TEST(CompanyDay, ALineWithoutTermsKeepsItsShareAndCounts)
{
    DayLine old = line(1, 1, 940, 100, 60);
    old.terms = ServiceTerms(); // the class no longer lists the service
    const DayRebuild r = RebuildDay(visit({old, line(1, 2, 941, 90)}, {{1, 100, 60, {}}}), 1);
    // 40 borne already: the second line bears 10 of its 18.
    EXPECT_EQ(rewritten(r, 1, 2), Currency(80));
    EXPECT_EQ(r.rewrites.size(), 1);
    EXPECT_EQ(invoice(r, 1).newNet, Currency(50));
}

TEST(CompanyDay, OutsideUseCountsForYearAndServiceCoverage)
{
    DayInput in = visit({line(1, 1, 940, 180), line(1, 2, 940, 180, 5)}, {{1, {}, {}, {}}});
    in.limits.isMaxDayBear = true;
    in.limits.maxDayBear = Currency(-1);
    in.limits.yearCoverage = 1000;
    in.outside.yearCoShare = 900;
    const DayRebuild r = RebuildDay(in, 1);
    EXPECT_EQ(rewritten(r, 1, 1), Currency(100)) << "the year has 100 left";
    EXPECT_EQ(rewritten(r, 1, 2), Currency()) << "and nothing after the first line";

    in.limits.yearCoverage = Currency(-1);
    in.lines[0].terms.grCoverage = 200;
    in.lines[1].terms.grCoverage = 200;
    in.outside.groupCoShare[2] = 50;
    const DayRebuild g = RebuildDay(in, 1);
    EXPECT_EQ(rewritten(g, 1, 1), Currency(144));
    EXPECT_EQ(rewritten(g, 1, 2), Currency(6)) << "the group's coverage of 200 had 50 used elsewhere";
}

TEST(CompanyDay, RecomputedTotalsAreRoundedByTheInsuranceMode)
{
    Currency difference;
    DayLine l = line(1, 1, 940, *Currency::parse(QStringLiteral("155.25")), 100);
    const QVector<InvoiceRecompute> r = RecomputeDayInvoices({l}, {{1, 0, 0, {}}}, UpToInteger, &difference);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].totalCost, Currency(156));
    EXPECT_EQ(difference, Currency(56));
}

} // namespace
