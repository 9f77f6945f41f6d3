// The steps the money saves share (see MoneySavesSteps.h). Every statement
// binds its values.
#include "server/money/MoneySavesSteps.h"

#include "domain/billing/ClaimedDays.h"
#include "domain/billing/InvoiceTotals.h"
#include "domain/finance/MoneyBounds.h"
#include "platform/base/CheckedMoney.h"
#include "domain/dates/RealDays.h"
#include "domain/patients/ContractRules.h"
#include "platform/base/RealDates.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/Ledgers.h"
#include "server/money/MoneyBinding.h"
#include "server/core/ServerCalendar.h"
#include "server/core/WriteTransaction.h"

using billing::LineMoney;
using finance::MoneyRefusal;
using moneybinding::bound;
using moneybinding::key;
using moneybinding::money;

namespace moneysaves {

namespace {

// The lines of an invoice as their money rules see them.
QVector<LineMoney> storedLines(WriteTransaction &tx, int billType, int billId)
{
    const sql::SqlResult r =
        tx.exec(QStringLiteral("Select Qty, Unit_price, Pat_disc, Co_disc, VAT_B, VAT_Ratio From Bills_b "
                               "Where (Bill_type = ?) And (Bill_id = ?)"),
                {billType, billId});
    // No rows gives an empty list, not a refusal, so an invoice without lines still reaches the
    // totals rules in headerTotals.
    QVector<LineMoney> lines;
    // LineMoney is filled by position, and its last two members take the ratio before the VAT
    // amount. That is why column 5 comes before column 4 here, against the order of the select.
    // Changing either list alone would put amounts into the wrong members without an error.
    for (const auto &v : r.rows)
        lines.push_back({v.value(0).toInt(), money(v.value(1)), money(v.value(2)), money(v.value(3)), money(v.value(5)),
                         money(v.value(4))});
    return lines;
}

} // namespace

// A stored time is a time of day (hour 0 to 23, minute 0 to 59).
void requireTimeOfDay(int time)
{
    if (!dates::IsRealIntTime(time))
        refuse(MoneyRefusal::BadRequest, QStringLiteral("The time %1 is no time of day.").arg(time));
}

// The server's time of day as an Integer time.
WhenWritten whenWritten(const MoneySaves::Settings &settings, int date, int time, int adjust)
{
    // The typed values are dropped here without being checked, so a bad date in the request is
    // harmless while typing is off.
    if (!settings.dateTimeAllowed)
        return {settings.today, nowTime(), settings.adjust};
    // The date and its adjustment share one refusal because together they name the day; the time
    // is checked apart and refuses with its own message.
    if (!finance::IsValidIntDate(date) || !days::IsAdjust(adjust))
        refuse(MoneyRefusal::IncorrectDate);
    requireTimeOfDay(time);
    return {date, time, adjust};
}

// Both days are compared as real days, so a contract and an invoice written under different
// adjustments still compare correctly.
void requireContractInForce(WriteTransaction &tx, int contractId, int date, int adjust)
{
    const sql::SqlResult r = tx.exec(QStringLiteral("Select Date_Start, Date_Stop, IsNull(iAdjust, 0) From "
                                                    "Company_Contracts Where Contract_id = ?"),
                                     {contractId});
    // An unknown contract is refused just like one out of force. The empty check must stay first,
    // since the second half reads row 0.
    if (r.rows.isEmpty()
        || !patients::ContractInForce(
            days::RealDay(date, adjust),
            {r.rows[0].value(0).toInt(), r.rows[0].value(1).toInt(), r.rows[0].value(2).toInt()}))
        refuse(MoneyRefusal::ContractNotInForce);
}

void requireDayUnclaimed(WriteTransaction &tx, int contractId, int date, int adjust)
{
    // The claims of the contract are all loaded and the day is tested in code, because each period
    // carries its own adjustment and the stored dates can't simply be compared in SQL. A null
    // adjustment counts as 0.
    const sql::SqlResult r = tx.exec(QStringLiteral("Select Claim_id, Contract_id, Claim_Date, Date_From, Date_To, "
                                                    "IsNull(iAdjust, 0) From Company_Claims Where Contract_id = ?"),
                                     {contractId});
    QList<billing::ClaimPeriod> claims;
    for (const QVariantList &row : r.rows)
        claims.append({row[0].toInt(), row[1].toInt(), row[2].toInt(), row[3].toInt(), row[4].toInt(), row[5].toInt()});
    // The answer is the id of the claim that holds the day, and 0 means that no claim does.
    if (billing::ClaimHoldingDay(days::RealDay(date, adjust), contractId, claims) != 0)
        refuse(MoneyRefusal::DateClaimed);
}

int nowTime()
{
    // The clock is read once, so hour and minute belong to the same moment even when the minute
    // turns between the two uses.
    const QTime t = servercalendar::Now().time();
    // Hour and minute are packed as hhmm: 14:05 gives 14 * 100 + 5 = 1405, and 00:07 gives 7. The
    // result is not a count of minutes, so subtracting two such times gives no duration.
    return t.hour() * 100 + t.minute();
}

// The number after the largest of `field`; NumberBeyondRange when none is left.
int nextNumber(WriteTransaction &tx, const QString &table, const QString &field, const QString &where,
               const QVariantList &params)
{
    // The filter sets the series being numbered: saveVoucher passes the voucher kind, so each kind
    // counts on its own and two kinds may hold the same number.
    const std::optional<int> next = tx.numberAfterLargest(table, field, where, params);
    if (!next)
        refuse(MoneyRefusal::NumberBeyondRange);
    return *next;
}

// An amount a save computed (a line, a header) beyond the bound refuses it.
void requireBound(Currency amount)
{
    if (!finance::WithinMoneyBound(amount))
        refuse(MoneyRefusal::BeyondBound);
}

// A missing invoice is not refused here: the result comes back with exists false and the other
// members at their defaults. Callers that need the invoice must test exists, since deleted is
// false in that case too.
StoredInvoice readInvoice(WriteTransaction &tx, int billType, int billId)
{
    const sql::SqlResult r = tx.exec(
        QStringLiteral("Select Bill_date, Cust_id, Doctor_id, Clinic_id, Duty_type, Total_Cost, Co_disc, Pat_disc, "
                       "Amount, Receipt_id, Deleted, IsPeriodic, Contract_id, Contract_class_id, Followup_date, "
                       "Claim_Type, Approval_id, IsNull(iAdjust, 0) From Bills_a Where (Bill_type = ?) And "
                       "(Bill_id = ?)"),
        {billType, billId});
    StoredInvoice s;
    if (r.rows.isEmpty())
        return s;
    // The values are read by position, so a column added to the select belongs at its end, or the
    // numbers below must move with it.
    const auto &v = r.rows.first();
    s.exists = true;
    s.billDate = v.value(0).toInt();
    // The customer id goes through money() and its whole units are taken, as the column holds it
    // in that form; insertInvoiceVoucher writes it back with key().
    s.custId = money(v.value(1)).units();
    s.doctorId = v.value(2).toInt();
    s.clinicId = v.value(3).toInt();
    s.dutyType = v.value(4).toInt();
    s.totalCost = money(v.value(5));
    s.coDisc = money(v.value(6));
    s.patDisc = money(v.value(7));
    s.amount = money(v.value(8));
    s.receiptId = v.value(9).toInt();
    s.deleted = v.value(10).toBool();
    s.isPeriodic = v.value(11).toBool();
    s.contractId = v.value(12).toInt();
    s.contractClassId = v.value(13).toInt();
    s.followupDate = v.value(14).toInt();
    s.claimType = v.value(15).toInt();
    s.approvalId = v.value(16).toString();
    s.iAdjust = v.value(17).toInt();
    return s;
}

// This guards against saving over someone else's change. The paid amount is part of the
// comparison, so a voucher posted on the invoice since the screen read it also makes the stamp
// stale. Duty type, approval, follow-up date and claim type are compared only when the stamp
// carries them.
bool matches(const StoredInvoice &s, const billing::InvoiceStamp &stamp)
{
    const auto &f = stamp.fields;
    return s.custId == stamp.custId && s.doctorId == stamp.doctorId && s.clinicId == stamp.clinicId
           && s.totalCost == stamp.totalCost && s.coDisc == stamp.coDisc && s.patDisc == stamp.patDisc
           && s.amount == stamp.amount && s.receiptId == stamp.receiptId && s.deleted == stamp.deleted
           && (!f
               || (s.dutyType == f->dutyType && s.approvalId == f->approvalId && s.followupDate == f->followupDate
                   && s.claimType == f->claimType));
}

int voucherCount(WriteTransaction &tx, int billType, int billId)
{
    // There is no condition on Deleted, so voided vouchers are counted as well.
    return int(tx.value(QStringLiteral("Select Count(*) From Vouchers Where (Bill_type = ?) And (Bill_id = ?)"),
                        {billType, billId})
                   .toLongLong());
}

// Adds `delta` to the paid amount of an invoice.
void addToAmount(WriteTransaction &tx, int billType, int billId, Currency delta)
{
    // A zero change neither reads nor writes the invoice, so it can't be refused for the bound
    // either.
    if (delta.isZero())
        return;
    // The sum is made in code, not in the update, so that overflow and the bound are caught before
    // anything is written. With 250 stored, a delta of -100 writes 150.
    const std::optional<Currency> amount =
        CheckedAdd(money(tx.value(QStringLiteral("Select Amount From Bills_a Where (Bill_type = ?) And (Bill_id = ?)"),
                                  {billType, billId})),
                   delta);
    if (!amount || !finance::WithinMoneyBound(*amount))
        refuse(MoneyRefusal::BeyondBound);
    tx.exec(QStringLiteral("Update Bills_a Set Amount = ? Where (Bill_type = ?) And (Bill_id = ?)"),
            {bound(*amount), billType, billId});
}

// Posts an effect to both ledgers; a cash month that would end below zero
// refuses the whole save.
void post(WriteTransaction &tx, const finance::VoucherEffect &e, qint64 custId, int date)
{
    // The ledgers use the transaction's own connection, so their postings are rolled back with the
    // rest of the save.
    Ledgers ledgers(tx.connection());
    if (e.touchesCust)
        ledgers.PostCustInTransaction(custId, date, e.custDebits, e.custCredits);
    // The customer ledger may already be posted when the cash box refuses. The throw undoes that
    // posting, so this refusal must not be caught and passed over inside the save.
    if (e.touchesCash && !ledgers.PostCashInTransaction(date, e.cashDebits, e.cashCredits))
        refuse(MoneyRefusal::CashBoxRefused);
}

// Inserts a voucher row of the invoice editors: collecting (0) or outlay (1)
// of `amount`, paid in cash, for the invoice `billId` of the header `h`.
void insertInvoiceVoucher(WriteTransaction &tx, int kind, int transId, int date, int time, int iAdjust, int billType,
                          int billId, const StoredInvoice &h, Currency amount, qint64 userId)
{
    // The amount goes to credits when collecting and to debits otherwise: collecting 80 writes
    // debits 0 and credits 80, an outlay of 80 the reverse. Just the row is written here; ledgers
    // and paid amount are left to post and addToAmount.
    const bool collecting = kind == finance::Collecting;
    tx.exec(QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Duty_type, "
                           "Doctor_id, Clinic_id, Cust_id, Bill_type, Bill_id, Debits, Credits, Pay_method, User_id, "
                           "Deleted, iAdjust) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?)"),
            {kind, transId, date, time, h.dutyType, h.doctorId, h.clinicId, key(h.custId), billType, billId,
             bound(collecting ? Currency() : amount), bound(collecting ? amount : Currency()), userId, iAdjust});
}

// The header of an invoice from its stored lines by the invoice rules of its
// bill type; a cash header's discount by CashHeaderDiscount.
HeaderTotals headerTotals(WriteTransaction &tx, const MoneySaves::Settings &settings, int type, int billId,
                          std::optional<Currency> typedDiscount, Currency storedPatDisc, bool linesChanged)
{
    // The lines are read back from the database, so a save must write its line changes first or
    // the header is computed from the old ones.
    const QVector<LineMoney> lines = storedLines(tx, type, billId);
    HeaderTotals h;
    // A company invoice takes no header discount: the typed and stored discounts are ignored and
    // patDisc stays zero.
    if (type == billing::CompanyBill) {
        const billing::CompanyTotals t = billing::CompanyInvoiceTotals(lines, settings.roundingInsurance);
        if (t.overflow)
            refuse(MoneyRefusal::BeyondBound);
        h.totalCost = t.totalCost;
        h.coDisc = t.coDisc;
        h.vat = t.vat;
        return h;
    }
    // In the cash branch coDisc keeps its default of zero.
    const billing::CashTotals t = billing::CashInvoiceTotals(lines, settings.roundingNormal);
    if (t.overflow)
        refuse(MoneyRefusal::BeyondBound);
    CheckedMoneySum discounts;
    for (const LineMoney &l : lines)
        discounts.add(l.patDisc);
    if (discounts.overflowed())
        refuse(MoneyRefusal::BeyondBound);
    // The sum has a value to read only because overflow was refused just above.
    const Currency linesDiscount = *discounts.value();
    // The discounts of the lines, the typed one and the stored one are weighed together; no result
    // means that the discount is not acceptable for these totals.
    const std::optional<Currency> discount =
        billing::CashHeaderDiscount(t, linesDiscount, typedDiscount, storedPatDisc, linesChanged);
    if (!discount)
        refuse(MoneyRefusal::InvalidDiscount);
    h.totalCost = t.totalCost;
    h.patDisc = *discount;
    h.vat = t.vat;
    return h;
}

} // namespace moneysaves
