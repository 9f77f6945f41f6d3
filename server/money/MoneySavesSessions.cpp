// The saves of a periodic line's sessions: one session completed, one
// planned session moved to another date, a cash line's course ended with
// its header computed again and posted. Each runs inside MoneySaves'
// transaction frame (MoneySaves.cpp). Every statement binds its values.
#include "server/money/MoneySaves.h"

#include "domain/billing/PeriodicSessions.h"
#include "domain/dates/RealDays.h"
#include "domain/finance/MoneyBounds.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/Ledgers.h"
#include "server/money/MoneyBinding.h"
#include "server/money/MoneySavesSteps.h"
#include "server/security/UserRights.h"
#include "server/core/WriteTransaction.h"

using billing::LineMoney;
using finance::MoneyRefusal;
using moneybinding::bound;
using moneybinding::key;
using moneybinding::money;
using namespace moneysaves;

namespace {

// Both completeSession and endCourse use this key. completeSession accepts it as one of two
// screens a request may come from, while endCourse demands its Edit right whatever the request
// says.
const QString followUpKey = QStringLiteral("FollowUp_PeriodicProcs");

// The stored line of a periodic invoice, with its counters.
struct StoredPeriodicLine
{
    // Stays false when no row matched. The other fields then hold only defaults, so callers test
    // this before they trust any of them.
    bool exists = false;
    LineMoney money;
    int procId = 0;
    bool isCompleted = false;
};

// Values are taken by column position, so the Select list and the indexes below must change
// together.
StoredPeriodicLine readPeriodicLine(WriteTransaction &tx, int billType, int billId, int rowId)
{
    const sql::SqlResult r = tx.exec(
        QStringLiteral("Select Qty, Unit_price, Pat_disc, Co_disc, VAT_Ratio, VAT_B, Proc_id, IsCompleted From Bills_b "
                       "Where (Bill_type = ?) And (Bill_id = ?) And (Row_id = ?)"),
        {billType, billId, rowId});
    StoredPeriodicLine l;
    if (r.rows.isEmpty())
        return l;
    const auto &v = r.rows.first();
    l.exists = true;
    // The first six columns fill LineMoney in its field order. Swapping two columns of the same
    // type would still compile and silently exchange, say, the patient's discount with the
    // company's.
    l.money = {v.value(0).toInt(), money(v.value(1)), money(v.value(2)),
               money(v.value(3)),  money(v.value(4)), money(v.value(5))};
    l.procId = v.value(6).toInt();
    l.isCompleted = v.value(7).toBool();
    return l;
}

// Counts the session rows themselves instead of reading the line's stored Completed_Num, so both
// callers work from what the sessions say now.
int completedSessions(WriteTransaction &tx, int billType, int billId, int procRowId)
{
    return int(tx.value(QStringLiteral("Select Count(*) From Bills_C Where (Bill_type = ?) And (Bill_id = ?) And "
                                       "(Proc_Row_id = ?) And (Status = 2)"),
                        {billType, billId, procRowId})
                   .toLongLong());
}

} // namespace

// Marks the session first, then derives the line's counters from the session rows. Code after each
// refuse counts on refuse not returning.
void MoneySaves::completeSession(WriteTransaction &tx, const billing::SessionRequest &request,
                                 billing::SessionAnswer &answer)
{
    const int type = request.billType;
    const StoredInvoice invoice = readInvoice(tx, type, request.billId);
    if (!invoice.exists || !invoice.isPeriodic)
        refuse(MoneyRefusal::RecordChanged);
    const QString editor = UserRights::InvoiceScreenKey(type, true);
    // The right checked belongs to the screen the request names, and only two names are accepted.
    // A user with Edit on just one of them can complete a session from that screen alone.
    if (request.screenKey == followUpKey)
        requireRight(followUpKey, QStringLiteral("Edit"));
    else if (request.screenKey == editor)
        requireRight(editor, QStringLiteral("Edit"));
    else
        refuse(MoneyRefusal::NoPermission);
    if (!finance::IsValidIntDate(request.date) || !days::IsAdjust(request.iAdjust))
        refuse(MoneyRefusal::IncorrectDate);
    requireTimeOfDay(request.time);
    // The date arrives under the request's day adjustment and is stored under the invoice's, so
    // both adjustments are needed here.
    const int doneOn = billing::SessionDateUnder(request.date, request.iAdjust, invoice.iAdjust);

    const StoredPeriodicLine line = readPeriodicLine(tx, type, request.billId, request.procRowId);
    if (!line.exists)
        refuse(MoneyRefusal::RecordChanged);
    if (line.isCompleted)
        return; // nothing left to complete: answered unchanged
    // Only a session still planned is completed; one completed or deleted
    // meanwhile on another workstation stays as it is.
    const sql::SqlResult done =
        tx.exec(QStringLiteral("Update Bills_C Set Status = 2, Date_Act = ?, Time_Act = ? Where (Bill_type = ?) And "
                               "(Bill_id = ?) And (Proc_Row_id = ?) And (Row_id = ?) And (Status = 0)"),
                {doneOn, request.time, type, request.billId, request.procRowId, request.rowId});
    // The Status = 0 filter makes the row count the test: if two workstations complete the same
    // session, the second update matches no row and is refused.
    if (done.rowsAffected != 1)
        refuse(MoneyRefusal::RecordChanged);
    WriteTransaction::checkpoint("CompleteSession.completed");

    // Must follow the update above, so that the count includes this session. With 3 sessions done
    // before and a quantity of 4, the query now gives 4 and RecountSessions receives 4 and 4.
    const billing::SessionRecount count =
        billing::RecountSessions(completedSessions(tx, type, request.billId, request.procRowId), line.money.qty);
    tx.exec(QStringLiteral("Update Bills_b Set Completed_Num = ?, IsCompleted = ? Where (Bill_type = ?) And "
                           "(Bill_id = ?) And (Row_id = ?)"),
            {count.completedNum, count.isCompleted, type, request.billId, request.procRowId});
    // Completing a session changes no money, so the totals answered are those of the header read
    // at the start.
    answer.changed = true;
    answer.completedNum = count.completedNum;
    answer.isCompleted = count.isCompleted;
    answer.qty = line.money.qty;
    answer.patDisc = line.money.patDisc;
    answer.totalCost = invoice.totalCost;
    answer.headerPatDisc = invoice.patDisc;
}

// Moves only the planned day of one session; the line's counters, the header and the ledger are
// not touched.
void MoneySaves::redateSession(WriteTransaction &tx, const billing::SessionRequest &request)
{
    const int type = request.billType;
    const StoredInvoice invoice = readInvoice(tx, type, request.billId);
    if (!invoice.exists || !invoice.isPeriodic)
        refuse(MoneyRefusal::RecordChanged);
    requireRight(UserRights::InvoiceScreenKey(type, true), QStringLiteral("Edit"));
    if (invoice.deleted)
        refuse(MoneyRefusal::RecordDeleted);
    if (!finance::IsRealIntDate(request.date) || !days::IsAdjust(request.iAdjust))
        refuse(MoneyRefusal::IncorrectDate);
    // The day typed, stored under the adjustment the session is read with.
    const int planned = billing::SessionDateUnder(request.date, request.iAdjust, invoice.iAdjust);
    // The first check covers the day as typed. Converting it to the invoice's adjustment can shift
    // it, so the result is checked again before it is stored.
    if (!finance::IsRealIntDate(planned))
        refuse(MoneyRefusal::IncorrectDate);
    // Bill_date holds the planned day, while completion writes Date_Act. The status filter keeps
    // sessions no longer planned from being moved.
    const sql::SqlResult moved =
        tx.exec(QStringLiteral("Update Bills_C Set Bill_date = ? Where (Bill_type = ?) And (Bill_id = ?) And "
                               "(Proc_Row_id = ?) And (Row_id = ?) And (Status = 0)"),
                {planned, type, request.billId, request.procRowId, request.rowId});
    if (moved.rowsAffected != 1)
        refuse(MoneyRefusal::RecordChanged);
}

// Works in a fixed order: sessions, then the line, then the header and ledger, each step relying
// on what the one before has written.
void MoneySaves::endCourse(WriteTransaction &tx, const billing::CourseEndRequest &request,
                           billing::SessionAnswer &answer)
{
    const int type = request.billType;
    requireRight(followUpKey, QStringLiteral("Edit"));
    if (type != billing::CashBill)
        refuse(MoneyRefusal::BadRequest, QStringLiteral("Only the course of a cash line can be ended"));
    const StoredInvoice invoice = readInvoice(tx, type, request.billId);
    if (!invoice.exists || !invoice.isPeriodic)
        refuse(MoneyRefusal::RecordChanged);
    const StoredPeriodicLine line = readPeriodicLine(tx, type, request.billId, request.rowId);
    // The quantity the caller saw must still be the stored one. A request made while the line
    // showed 10 is refused if it now holds 6.
    if (!line.exists || line.money.qty != request.qty)
        refuse(MoneyRefusal::RecordChanged);
    // Filled before the early returns, so a request that ends nothing still gets the line's
    // present state, with changed left unset.
    answer.qty = line.money.qty;
    answer.patDisc = line.money.patDisc;
    answer.isCompleted = line.isCompleted;
    const int completed = completedSessions(tx, type, request.billId, request.rowId);
    answer.completedNum = completed;
    if (line.isCompleted || completed >= line.money.qty)
        return; // nothing left to end

    // The patient's class decides the discount of the sessions given.
    billing::CourseEndTerms terms;
    terms.vatBase = readSettings(tx).vatBase;
    const QVariant classId =
        tx.value(QStringLiteral("Select Class_id From Customers Where Cust_id = ?"), {key(invoice.custId)});
    // A customer not found, a null class and class 0 all count as having no class, and the percent
    // lookup is skipped.
    terms.patientHasClass = classId.isValid() && !classId.isNull() && classId.toInt() != 0;
    if (terms.patientHasClass)
        terms.classPercent = money(tx.value(QStringLiteral("Select Pat_disc From Classes_cost Where (Class_id = ?) And "
                                                           "(Proc_id = ?)"),
                                            {classId.toInt(), line.procId}));
    // An empty result means there is nothing to write. It is tested before the first update, so
    // returning here leaves all rows as they were.
    const std::optional<LineMoney> after = billing::EndOfCourse(line.money, completed, terms);
    if (!after)
        return;

    // Completed sessions keep status 2, so the count taken earlier still holds for the line.
    // Planned ones leave status 0 and can no longer be completed or moved.
    tx.exec(QStringLiteral("Update Bills_C Set Status = 1 Where (Bill_type = ?) And (Bill_id = ?) And "
                           "(Proc_Row_id = ?) And (Status <> 2)"),
            {type, request.billId, request.rowId});
    WriteTransaction::checkpoint("EndCourse.sessions");
    // Setting IsCompleted makes a later completeSession or endCourse on this line return without
    // writing.
    tx.exec(QStringLiteral("Update Bills_b Set Qty = ?, Completed_Num = ?, Pat_disc = ?, VAT_B = ?, IsCompleted = 1 "
                           "Where (Bill_type = ?) And (Bill_id = ?) And (Row_id = ?)"),
            {after->qty, completed, bound(after->patDisc), bound(after->vatB), type, request.billId, request.rowId});
    WriteTransaction::checkpoint("EndCourse.line");
    // Must come after the line update: recomputeHeader is given only the invoice's ids, not the
    // new line, so it depends on what is stored.
    answer.ledgerDelta = recomputeHeader(tx, type, request.billId, answer);
    answer.changed = true;
    answer.qty = after->qty;
    answer.patDisc = after->patDisc;
    answer.isCompleted = true;
}

// Rewrites the header totals, posts the difference to the customer's ledger and returns the amount
// posted.
Currency MoneySaves::recomputeHeader(WriteTransaction &tx, int billType, int billId, billing::SessionAnswer &answer)
{
    // Read before the header update, because stored.net() must give the old debit for the
    // difference below.
    const StoredInvoice stored = readInvoice(tx, billType, billId);
    const HeaderTotals t = headerTotals(tx, readSettings(tx), billType, billId, std::nullopt, stored.patDisc, true);
    tx.exec(QStringLiteral("Update Bills_a Set Total_Cost = ?, Co_disc = ?, Pat_disc = ?, VAT_B = ? Where "
                           "(Bill_type = ?) And (Bill_id = ?)"),
            {bound(t.totalCost), bound(t.coDisc), bound(t.patDisc), bound(t.vat), billType, billId});
    // New debit minus old: if the net was 1000 and the new debit is 600, the delta is -400, posted
    // on the invoice's own date.
    const Currency delta = InvoicePatientDebit(t.totalCost, t.coDisc, t.patDisc) - stored.net();
    // A voided invoice's net has left the ledger already.
    if (!stored.deleted && !delta.isZero())
        Ledgers(tx.connection()).PostCustInTransaction(stored.custId, stored.billDate, delta, {});
    WriteTransaction::checkpoint("EndCourse.posted");
    answer.totalCost = t.totalCost;
    answer.vat = t.vat;
    answer.headerPatDisc = t.patDisc;
    // For a voided invoice the header is still rewritten, but zero is returned so that the
    // answer's ledgerDelta matches what was posted.
    return stored.deleted ? Currency() : delta;
}
