// The visit's lines rewritten as one unit.
#include "domain/billing/CompanyDay.h"

#include "domain/billing/InvoiceTotals.h"
#include "platform/base/CheckedMoney.h"

#include <algorithm>

namespace billing {

namespace {

// What the visit's earlier lines used, kept as the lines are rewritten. The
// visit's bear is what the invoices leave to the patient, Total_Cost −
// Co_disc, VAT included; the service's and group's bears are without VAT.
struct DayUse
{
    // Running totals over the lines already handled; a service or group not met yet reads as zero
    // from its hash.
    Currency bear, coShare;
    QHash<int, Currency> serviceBear, groupBear, serviceCoShare, groupCoShare;

    // Gives the limits as they stand just before line `l`. The bears come from this visit alone,
    // while the year's, service's and group's company shares also include what was used on other
    // days.
    UsedAmounts before(const DayLine &l, const DayOutside &outside) const
    {
        UsedAmounts u;
        u.dayBear = bear;
        u.dayCoShare = coShare;
        u.serviceDayBear = serviceBear.value(l.procId);
        u.groupDayBear = groupBear.value(l.groupId);
        u.yearCoShare = outside.yearCoShare + coShare;
        u.serviceCoShare = outside.serviceCoShare.value(l.procId) + serviceCoShare.value(l.procId);
        u.groupCoShare = outside.groupCoShare.value(l.groupId) + groupCoShare.value(l.groupId);
        return u;
    }
    void add(const DayLine &l)
    {
        // For a line with a gross of 100, a company share of 80 and a total VAT of 3, the visit's
        // bear grows by 23, but the service's and the group's by 20.
        const Currency lineBear = LineGross(l.money()) - l.coDisc;
        bear += lineBear + LineVatTotal(l.money());
        coShare += l.coDisc;
        serviceBear[l.procId] += lineBear;
        groupBear[l.groupId] += lineBear;
        serviceCoShare[l.procId] += l.coDisc;
        groupCoShare[l.groupId] += l.coDisc;
    }
};

} // namespace

DayLine RewriteTodayLine(DayLine line, const ClassLimits &limits, const UsedAmounts &used, VatBase vatBase,
                         int roundingInsuranceInvoice)
{
    if (line.isComplement() || !line.terms.hasTerms)
        return line;
    line.coDisc = SplitLine(line.terms, limits, used, line.qty, line.unitPrice, roundingInsuranceInvoice).companyShare;
    // Must follow the new share: money() hands coDisc to LineVat, so computing it earlier would
    // use the old share.
    line.vatB = LineVat(line.money(), vatBase);
    return line;
}

QVector<InvoiceRecompute> RecomputeDayInvoices(const QVector<DayLine> &lines, const QVector<DayInvoice> &invoices,
                                               int roundingInsuranceInvoice, Currency *ledgerDifference, bool *overflow)
{
    QVector<InvoiceRecompute> out;
    CheckedMoneySum difference;
    bool overflowed = false;
    for (const DayInvoice &inv : invoices) {
        QVector<LineMoney> money;
        // Lines are matched by invoice number, so they need not be grouped; an invoice left
        // without lines still gets an entry, with the totals of an empty list.
        for (const DayLine &l : lines)
            if (l.billId == inv.billId)
                money.push_back(l.money());
        const CompanyTotals t = CompanyInvoiceTotals(money, roundingInsuranceInvoice);
        overflowed = overflowed || t.overflow;
        InvoiceRecompute r;
        r.billId = inv.billId;
        r.totalCost = t.totalCost;
        r.coDisc = t.coDisc;
        r.vat = t.vat;
        r.oldNet = InvoicePatientDebit(inv.totalCost, inv.coDisc, Currency());
        r.newNet = InvoicePatientDebit(t.totalCost, t.coDisc, Currency());
        // Collects new minus old over the invoices: nets going from 20 to 35 and from 40 to 30
        // give 15 - 10 = 5.
        difference.add(r.newNet).subtract(r.oldNet);
        out.push_back(r);
    }
    // A sum without a value is handed out as zero, so the caller must look at the overflow flag
    // before trusting the difference.
    if (ledgerDifference)
        *ledgerDifference = difference.value().value_or(Currency());
    if (overflow)
        *overflow = overflowed || difference.overflowed();
    return out;
}

DayRebuild RebuildDay(const DayInput &input, int editedBillId)
{
    DayRebuild out;
    QVector<DayLine> kept;
    DayUse use;
    bool realLine = false;
    int lastRealBill = 0;
    bool editedHasReal = false;
    for (const DayLine &stored : input.lines) {
        // Old complements are left out before anything is added to `use`, or the visit would seem
        // to have paid part of what it still owes.
        if (stored.isComplement()) {
            out.removedComplements.push_back({stored.billId, stored.rowId});
            continue;
        }
        // `use` holds just the earlier lines at this point, so the order of input.lines decides
        // which line gets the remaining limits.
        const DayLine l = RewriteTodayLine(stored, input.limits, use.before(stored, input.outside), input.vatBase,
                                           input.roundingInsuranceInvoice);
        if (l.coDisc != stored.coDisc || l.vatB != stored.vatB)
            out.rewrites.push_back({l.billId, l.rowId, l.coDisc, l.vatB});
        // Adds the rewritten line, not the stored one, so later lines are measured against the new
        // shares.
        use.add(l);
        kept.push_back(l);
        // A line with service 0 is kept and counted, but cannot by itself call for a complement or
        // receive it on its invoice.
        if (l.procId > 0) {
            realLine = true;
            lastRealBill = l.billId;
            editedHasReal = editedHasReal || l.billId == editedBillId;
        }
    }

    // The complement, now on the invoice last edited; a periodic invoice
    // with a service has it whatever IsMaxDayBear says.
    const bool periodic = std::any_of(input.invoices.begin(), input.invoices.end(), [&](const DayInvoice &inv) {
        // Looks in the kept lines, so an old complement does not count as the periodic invoice's
        // service.
        return inv.isPeriodic && std::any_of(kept.begin(), kept.end(), [&](const DayLine &l) {
                   return l.billId == inv.billId && l.procId > 0;
               });
    });
    const Currency complement =
        realLine ? DayComplement(input.limits, use.bear, periodic ? Complement::Always : Complement::WhenNoMaximum)
                 : Currency();
    if (complement > Currency()) {
        out.complementBillId = editedHasReal ? editedBillId : lastRealBill;
        out.complementPrice = complement;
        // A complement that stays where it is, at the same price, is kept.
        for (int i = 0; i < out.removedComplements.size(); ++i) {
            // Each key was taken from input.lines in the loop above, so the search finds its line
            // and `it` can be used without an end test.
            const auto &key = out.removedComplements[i];
            const auto it = std::find_if(input.lines.begin(), input.lines.end(), [&](const DayLine &l) {
                return l.billId == key.first && l.rowId == key.second;
            });
            if (key.first == out.complementBillId && it->qty == 1 && it->unitPrice == complement
                && it->coDisc.isZero()) {
                // If invoice 7 holds a complement of 30 and 30 is still owed there, the line goes
                // back into the totals, leaves the removal list, and the number 0 says nothing is
                // to be added. At 40 the old line would stay listed for removal and a new one be
                // added.
                kept.push_back(*it);
                out.removedComplements.removeAt(i);
                out.complementBillId = 0;
                break;
            }
        }
        if (out.complementBillId != 0) {
            // Stands in for the line to be added so the header totals include it; it has no row
            // number yet, and its quantity stays at the default 1.
            DayLine c;
            c.billId = out.complementBillId;
            c.procId = -1;
            c.groupId = -1;
            c.unitPrice = complement;
            kept.push_back(c);
        }
    }
    // Runs last because the headers need both the rewritten shares and the complement.
    out.invoices = RecomputeDayInvoices(kept, input.invoices, input.roundingInsuranceInvoice, &out.ledgerDifference,
                                        &out.overflow);
    return out;
}

DayRebuild DeleteLineAndRebuild(DayInput input, const QSet<QPair<int, int>> &deleted, int editedBillId)
{
    QVector<QPair<int, int>> gone;
    QVector<DayLine> left;
    for (const DayLine &l : input.lines) {
        // Only pairs found in the visit are reported as deleted; an unknown pair is ignored.
        if (deleted.contains({l.billId, l.rowId}))
            gone.push_back({l.billId, l.rowId});
        else
            left.push_back(l);
    }
    input.lines = left;
    // The rebuild sees only the remaining lines, so the limits the deleted ones used are free
    // again. If the edited invoice lost its last real service, the complement moves to the last
    // invoice that has one.
    DayRebuild out = RebuildDay(input, editedBillId);
    // Set after the rebuild, which returns a fresh result with this list empty.
    out.deleted = gone;
    return out;
}

} // namespace billing
