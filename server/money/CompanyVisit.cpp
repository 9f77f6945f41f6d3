// The company visit inside a money save. Every statement binds its values.
#include "server/money/CompanyVisit.h"

#include "domain/billing/PeriodicSessions.h"
#include "domain/dates/DaySql.h"
#include "domain/finance/MoneyBounds.h"
#include "server/money/Ledgers.h"
#include "server/money/MoneyBinding.h"
#include "server/core/WriteTransaction.h"

namespace companyvisit {

namespace {

using moneybinding::bound;
using moneybinding::key;
using moneybinding::money;

// The patient's company invoices under the contract, not voided, found
// through the patient's index (Cust_id): the "+" keeps the engine off the
// bill type's index, which would walk every company invoice of every day.
const QString patientWhere =
    QStringLiteral("(a.Cust_id = ?) And (a.Contract_id = ?) And (+a.Bill_type = 2) And (a.Deleted = 0)");
// Pairs the date with the adjustment it is read under. The visit's day and the year's range are
// both built from this pair, so they read a stored date the same way.
const days::DateColumn billDate{QStringLiteral("a.Bill_date"), QStringLiteral("a.iAdjust")};

} // namespace

// Only a missing Classes_Service_Info row gives nullopt. The group, the service and the contract's
// own cost are left joins, so the terms are still returned when one of those rows is absent.
std::optional<Terms> ReadTerms(WriteTransaction &tx, int contractId, int classId, int procId)
{
    const sql::SqlResult r = tx.exec(
        QStringLiteral(
            "Select s.Is_Excepted, s.Group_id, g.Discount, g.Bear_Percent, g.Bear_Amount, g.Max_Day_Bear, "
            "g.Coverage, g.Bear_Type, s.Discount, s.Bear_Percent, s.Bear_Amount, s.Coverage, p.Cost, "
            "c.Cost, p.Group_id, s.Vat, g.VAT From ((Classes_Service_Info As s Left Join Classes_Group_Info As g On "
            "(g.Group_id = s.Group_id) And (g.Contract_id = s.Contract_id) And (g.Class_id = s.Class_id)) "
            "Left Join Proc_b As p On (p.Proc_id = s.Proc_id)) Left Join Contract_Service_Cost As c On "
            "(c.Proc_id = s.Proc_id) And (c.Contract_id = s.Contract_id) Where (s.Proc_id = ?) And "
            "(s.Class_id = ?) And (s.Contract_id = ?)"),
        {procId, classId, contractId});
    if (r.rows.isEmpty())
        return std::nullopt;
    const auto &v = r.rows.first();
    Terms t;
    t.terms.hasTerms = true;
    // The positions follow the select list above; a column added in its middle shifts the ones
    // after it.
    t.terms.isExcepted = v.value(0).toBool();
    t.terms.grDiscount = money(v.value(2));
    t.terms.grBearPercent = money(v.value(3));
    t.terms.grBearAmount = money(v.value(4));
    t.terms.grMaxDayBear = money(v.value(5));
    t.terms.grCoverage = money(v.value(6));
    t.terms.grBearType = v.value(7).toInt();
    t.terms.servDiscount = money(v.value(8));
    t.terms.servBearPercent = money(v.value(9));
    t.terms.servBearAmount = money(v.value(10));
    t.terms.servCoverage = money(v.value(11));
    t.terms.procCost = money(v.value(12));
    t.terms.servCost = money(v.value(13));
    // The group recorded with the service itself wins; the class row's group serves only when
    // Proc_b has no row or no group for it. The group's discount and bearing values above are
    // still those of the class row's group.
    t.groupId = v.value(14).isNull() ? v.value(1).toInt() : v.value(14).toInt();
    t.serviceVat = money(v.value(15));
    t.groupVat = money(v.value(16));
    return t;
}

// A class without a row gets the default limits instead of an error.
billing::ClassLimits ReadLimits(WriteTransaction &tx, int contractId, int classId)
{
    const sql::SqlResult r =
        tx.exec(QStringLiteral("Select Day_Coverage, Year_Coverage, Max_Day_Bear, IsMaxdayBear From Contract_Classes "
                               "Where (Contract_id = ?) And (Class_id = ?)"),
                {contractId, classId});
    billing::ClassLimits limits;
    if (r.rows.isEmpty())
        return limits;
    const auto &v = r.rows.first();
    limits.dayCoverage = money(v.value(0));
    limits.yearCoverage = money(v.value(1));
    limits.maxDayBear = money(v.value(2));
    limits.isMaxDayBear = v.value(3).toBool();
    return limits;
}

// Works in three stages: read the visit as stored together with the patient's use on other days,
// let DeleteLineAndRebuild compute the new state, then write the differences. The reads must come
// first, because the computation needs the old figures and the ledger is posted by change.
billing::DayRebuild Rebuild(WriteTransaction &tx, const VisitKey &visit, int editedBillId,
                            const QSet<QPair<int, int>> &deleted, billing::VatBase vatBase, int rounding,
                            const LineDefaults &defaults)
{
    // The two values fill the two placeholders of patientWhere, in that order. The day conditions
    // are added as finished text and bind nothing, so the same list serves each query built on
    // patientWhere.
    const QVariantList visitKey{key(visit.custId), visit.contractId};
    // RealDay answers 0 for a date that does not exist in its calendar, and such a visit is
    // refused.
    const long long visitDay = days::RealDay(visit.billDate, visit.billAdjust);
    if (visitDay == 0)
        WriteTransaction::fail(QStringLiteral("%1 is no day of its calendar").arg(visit.billDate));
    // This text is also used below behind a bare "Not", so it has to remain one condition that can
    // be negated as a whole.
    const QString onVisitDay = days::DaySql(billDate, visitDay);
    const QString visitWhere = patientWhere + QStringLiteral(" And ") + onVisitDay;
    billing::DayInput in;
    in.limits = ReadLimits(tx, visit.contractId, visit.contractClassId);
    in.vatBase = vatBase;
    in.roundingInsuranceInvoice = rounding;

    // The stored lines and headers of the visit, read inside the transaction.
    const sql::SqlResult lines = tx.exec(
        QStringLiteral("Select b.Bill_id, b.Row_id, b.Proc_id, b.Qty, b.Unit_price, b.Co_disc, b.VAT_Ratio, b.VAT_B, "
                       "p.Group_id From (Bills_b As b Inner Join Bills_a As a On (a.Bill_type = b.Bill_type) And "
                       "(a.Bill_id = b.Bill_id)) Left Join Proc_b As p On (p.Proc_id = b.Proc_id) Where ")
            + visitWhere + QStringLiteral(" Order By b.Bill_id, b.Row_id"),
        visitKey);
    // Keeps the terms by service, so five lines of one service cost one read. The nullopt of an
    // unlisted service is kept too and is not asked for again.
    QHash<int, std::optional<Terms>> terms;
    for (const auto &v : lines.rows) {
        billing::DayLine l;
        l.billId = v.value(0).toInt();
        l.rowId = v.value(1).toInt();
        l.procId = v.value(2).toInt();
        l.qty = v.value(3).toInt();
        l.unitPrice = money(v.value(4));
        l.coDisc = money(v.value(5));
        l.vatRatio = money(v.value(6));
        l.vatB = money(v.value(7));
        // A line whose service has no Proc_b row or no group is marked with -1.
        l.groupId = v.value(8).isNull() ? -1 : v.value(8).toInt();
        // Lines without a positive service number, such as the complement stored below with
        // Proc_id -1, are passed on without terms.
        if (l.procId > 0) {
            if (!terms.contains(l.procId))
                terms.insert(l.procId, ReadTerms(tx, visit.contractId, visit.contractClassId, l.procId));
            // A service the class does not list leaves the line with its default terms.
            if (const std::optional<Terms> &t = terms.value(l.procId))
                l.terms = t->terms;
        }
        in.lines.push_back(l);
    }
    // Headers are read apart from the lines, so an invoice of the visit that has no lines still
    // takes part.
    const sql::SqlResult headers =
        tx.exec(QStringLiteral("Select a.Bill_id, a.Total_Cost, a.Co_disc, a.VAT_B, a.IsPeriodic, a.Bill_date From "
                               "Bills_a As a Where ")
                    + visitWhere + QStringLiteral(" Order By a.Bill_id"),
                visitKey);
    QHash<int, int> invoiceDates; // Bill_id: Bill_date, in the calendar it was written in
    for (const auto &v : headers.rows) {
        in.invoices.push_back(
            {v.value(0).toInt(), money(v.value(1)), money(v.value(2)), money(v.value(3)), v.value(4).toBool()});
        invoiceDates.insert(v.value(0).toInt(), v.value(5).toInt());
    }

    // What the patient used under the contract on other days: in the year of
    // the visit's date (its own calendar's year, as real days) and at all.
    const QString otherDay = QStringLiteral("Not ") + onVisitDay;
    // The visit's own day is left out because its shares are about to be computed anew. With
    // shares of 100 and 50 on other days of the year and 30 on the visit's day, the result is 150.
    in.outside.yearCoShare =
        tx.money(QStringLiteral("Select IsNull(Sum(a.Co_disc), 0) From Bills_a As a Where ") + patientWhere
                     + QStringLiteral(" And ") + days::DaysSql(billDate, days::YearOf(visit.billDate, visit.billAdjust))
                     + QStringLiteral(" And ") + otherDay,
                 visitKey);
    // No year condition here: these sums cover the patient's whole use under the contract outside
    // the visit's day.
    const sql::SqlResult used = tx.exec(
        QStringLiteral("Select b.Proc_id, p.Group_id, Sum(b.Co_disc) From (Bills_b As b Inner Join Bills_a As a On "
                       "(a.Bill_type = b.Bill_type) And (a.Bill_id = b.Bill_id)) Left Join Proc_b As p On "
                       "(p.Proc_id = b.Proc_id) Where ")
            + patientWhere + QStringLiteral(" And ") + otherDay + QStringLiteral(" Group By b.Proc_id, p.Group_id"),
        visitKey);
    // One group may come back in several rows, so its shares are added up. Services 7 and 8 of
    // group 3 with 20 and 30 give 20 and 30 by service and 50 for the group.
    for (const auto &v : used.rows) {
        in.outside.serviceCoShare[v.value(0).toInt()] += money(v.value(2));
        in.outside.groupCoShare[v.value(1).toInt()] += money(v.value(2));
    }

    // The input still holds the lines to be deleted; they are named separately in `deleted`, and
    // the computation takes them out.
    billing::DayRebuild r = billing::DeleteLineAndRebuild(in, deleted, editedBillId);
    // A visit whose totals pass the bound is refused by the caller: nothing is written.
    for (const billing::InvoiceRecompute &i : r.invoices)
        if (!finance::WithinMoneyBound(i.totalCost) || !finance::WithinMoneyBound(i.coDisc))
            r.overflow = true;
    // Leaves before the first write, whether the computation or the loop above set the flag. The
    // caller has to look at `overflow`, since this is an ordinary return.
    if (r.overflow)
        return r;

    // The answer written: deleted lines, rewritten shares, the complement.
    // A line goes with its sessions.
    for (const auto &k : r.deleted + r.removedComplements) {
        // In Bills_C the line's number is Proc_Row_id, while Row_id numbers the session. Old
        // complement lines take the same path as the lines the user deleted.
        tx.exec(QStringLiteral("Delete From Bills_C Where (Bill_type = 2) And (Bill_id = ?) And (Proc_Row_id = ?)"),
                {k.first, k.second});
        tx.exec(QStringLiteral("Delete From Bills_b Where (Bill_type = 2) And (Bill_id = ?) And (Row_id = ?)"),
                {k.first, k.second});
    }
    WriteTransaction::checkpoint("CompanyVisit.removed");
    // Only the company share and the VAT are rewritten; quantity and unit price stay as stored.
    for (const billing::LineRewrite &w : r.rewrites)
        tx.exec(QStringLiteral("Update Bills_b Set Co_disc = ?, VAT_B = ? Where (Bill_type = 2) And (Bill_id = ?) "
                               "And (Row_id = ?)"),
                {bound(w.coDisc), bound(w.vatB), w.billId, w.rowId});
    WriteTransaction::checkpoint("CompanyVisit.rewritten");
    // A complementBillId of 0 means the visit needs no complement line.
    if (r.complementBillId > 0) {
        // Asked for after the deletions, so the number is worked out from the lines that remain,
        // without the old complement.
        const int row = tx.nextNumber(QStringLiteral("Bills_b"), QStringLiteral("Row_id"),
                                      QStringLiteral("(Bill_type = 2) And (Bill_id = ?)"), {r.complementBillId});
        // The complement takes up a line of its invoice like any other, so an invoice that is
        // already full makes the save fail here.
        if (row > billing::MaxLinesPerInvoice)
            WriteTransaction::fail(QStringLiteral("An invoice holds at most 255 lines."));
        // The complement is stored as service -1 with quantity 1 and its whole amount as unit
        // price, without company share, discount or VAT. The class's limits are copied into the
        // line.
        tx.exec(QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, "
                               "Cur_Proc_Cost, Co_disc, Pat_disc, Duty_type, Doctor_id, Clinic_id, Followup_date, "
                               "Followup_done, Proc_Time, Proc_Type, Is_Excepted, Day_Coverage, Year_Coverage, "
                               "Max_Day_Bear, Tech_id, VAT_Ratio, VAT_B) Values (2, ?, ?, -1, 1, ?, 0, 0, 0, ?, ?, ?, "
                               "?, 1, ?, -1, 0, ?, ?, ?, 0, 0, 0)"),
                {r.complementBillId, row, bound(r.complementPrice), defaults.dutyType, defaults.doctorId,
                 defaults.clinicId, defaults.followupDate, defaults.procTime, bound(in.limits.dayCoverage),
                 bound(in.limits.yearCoverage), bound(in.limits.maxDayBear)});
        // On a periodic invoice the complement has its one session, as every
        // line, its day written under that invoice's adjustment.
        const sql::SqlResult holder =
            tx.exec(QStringLiteral("Select IsPeriodic, IsNull(iAdjust, 0) From Bills_a Where (Bill_type = 2) And "
                                   "(Bill_id = ?)"),
                    {r.complementBillId});
        // A header that is not found counts as not periodic, which also protects the reads of
        // rows[0] below.
        const bool periodic = !holder.rows.isEmpty() && holder.rows[0].value(0).toBool();
        // A sessionDate of 0 means no day was given, and then no session is planned. The session
        // is tied to the new line through `row`, has number 1 and starts with an empty actual date
        // and time.
        if (periodic && defaults.sessionDate > 0)
            tx.exec(QStringLiteral("Insert Into Bills_C (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, "
                                   "Proc_Row_id, Proc_id, Row_id, Date_Act, Time_Act, Status) Values (2, ?, ?, ?, ?, "
                                   "?, -1, 1, 0, 0, 0)"),
                    {r.complementBillId,
                     billing::SessionDateUnder(defaults.sessionDate, defaults.sessionAdjust,
                                               holder.rows[0].value(1).toInt()),
                     defaults.sessionTime, defaults.doctorId, row});
    }
    WriteTransaction::checkpoint("CompanyVisit.complement");

    // The headers, and the patient's debit of each: its change posted to the
    // ledger month of the invoice's own date, as the rebuild posts each
    // invoice's debit (a visit's invoices on one real day may be dated in
    // two calendars, across a switch, and so in two months).
    Ledgers ledgers(tx.connection());
    for (const billing::InvoiceRecompute &i : r.invoices) {
        // Each invoice the computation returns gets its header written, also when its net amount
        // did not change.
        tx.exec(QStringLiteral("Update Bills_a Set Total_Cost = ?, Co_disc = ?, VAT_B = ? Where (Bill_type = 2) And "
                               "(Bill_id = ?)"),
                {bound(i.totalCost), bound(i.coDisc), bound(i.vat), i.billId});
        // The ledger already holds the old net, so only the difference is posted: a net going from
        // 80 to 95 posts 15, one going from 95 to 80 posts -15. An unchanged net posts nothing.
        const Currency change = i.newNet - i.oldNet;
        if (!change.isZero())
            ledgers.PostCustInTransaction(visit.custId, invoiceDates.value(i.billId), change, {});
    }
    WriteTransaction::checkpoint("CompanyVisit.posted");
    return r;
}

} // namespace companyvisit
