// The voucher save: a voucher of any kind numbered, checked against its
// invoice's due and the cash of its date, its old effect taken out of the
// ledgers and the invoice's paid amount and its new one put in. Runs inside
// MoneySaves' transaction frame (MoneySaves.cpp). Every statement binds its
// values.
#include "server/money/MoneySaves.h"

#include "domain/billing/InvoiceTotals.h"
#include "domain/finance/MoneyBounds.h"
#include "domain/finance/VoucherRules.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/Ledgers.h"
#include "server/money/MoneyBinding.h"
#include "server/money/MoneySavesSteps.h"
#include "server/security/UserRights.h"
#include "server/core/WriteTransaction.h"

using finance::MoneyRefusal;
using finance::VoucherSaveAnswer;
using finance::VoucherSaveRequest;
using moneybinding::bound;
using moneybinding::key;
using moneybinding::money;
using namespace moneysaves;

// Checks come first and writes last: the request is validated, the stored voucher or the invoice
// is read, the limits are tested, and only then are ledgers, invoice and row changed. A refusal is
// thrown at any point and leaves the answer unfilled.
void MoneySaves::saveVoucher(WriteTransaction &tx, const VoucherSaveRequest &request, VoucherSaveAnswer &answer)
{
    // This is a working copy, because number, pay method, date, time and adjustment may be
    // replaced below while the request stays as sent.
    finance::VoucherRecord v = request.voucher;
    // The kind is checked before anything else because the screen whose right is required, the pay
    // method and the ledger effect are chosen by it.
    if (!finance::IsVoucherKind(v.transType))
        refuse(MoneyRefusal::BadRequest, QStringLiteral("Unknown voucher kind %1").arg(v.transType));
    const bool patient = finance::IsPatientVoucher(v.transType);
    const QString screen = UserRights::VoucherScreenKey(v.transType);
    // The presence of the original stamp is what makes this an edit; the voucher number alone does
    // not.
    const bool edit = request.original.has_value();
    requireRight(screen, edit ? QStringLiteral("Edit") : QStringLiteral("Add"));
    QString why;
    if (const MoneyRefusal r = finance::CheckRequestValues(request, &why); r != MoneyRefusal::None)
        refuse(r, why);
    const std::optional<int> payMethod = finance::PayMethodOfKind(v.transType, v.payMethod);
    if (!payMethod)
        refuse(MoneyRefusal::BadRequest, QStringLiteral("Unknown pay method %1").arg(v.payMethod));
    // From here on the limits, the row and the ledger effect use the pay method settled for the
    // kind, not the one that was sent.
    v.payMethod = *payMethod;
    // A new voucher is dated the server's now unless the settings let its
    // date and time be typed; an edited one then keeps its own (below).
    const Settings settings = readSettings(tx);
    const WhenWritten when = whenWritten(settings, v.transDate, v.transTime, v.iAdjust);
    v.transDate = when.date;
    v.transTime = when.time;
    v.iAdjust = when.adjust;

    // The stored voucher of an edit, and the invoice link.
    struct Link
    {
        // The link stays all zero for a new voucher that is not a patient's, and the row is then
        // written with no invoice and no customer.
        int billType = 0, billId = 0, dutyType = 0, doctorId = 0, clinicId = 0;
        qint64 custId = 0;
    } link;
    finance::VoucherEffect oldEffect;
    int oldDate = 0;
    if (edit) {
        const sql::SqlResult r = tx.exec(
            QStringLiteral("Select Trans_date, Cust_id, Debits, Credits, Pay_method, Deleted, Bill_type, Bill_id, "
                           "Duty_type, Doctor_id, Clinic_id, Remarks, Check_id, Check_date, Check_bank, Card_type, "
                           "Trans_time, IsNull(iAdjust, 0) From Vouchers Where (Trans_type = ?) And (Trans_id = ?)"),
            {v.transType, v.transId});
        // A voucher that is gone counts as changed, since the screen did read it before.
        if (r.rows.isEmpty())
            refuse(MoneyRefusal::RecordChanged);
        const auto &s = r.rows.first();
        const finance::VoucherStamp &o = *request.original;
        // The stored row must still equal what the screen read. This also lets the code below use
        // the stamp's date and amounts as the stored ones.
        if (s.value(0).toInt() != o.transDate || money(s.value(1)).units() != o.custId || money(s.value(2)) != o.debits
            || money(s.value(3)) != o.credits || s.value(4).toInt() != o.payMethod || s.value(5).toBool() != o.deleted)
            refuse(MoneyRefusal::RecordChanged);
        // The text and check fields are compared only if the stamp brought them.
        if (o.fields
            && (s.value(11).toString() != o.fields->remarks || s.value(12).toString() != o.fields->checkId
                || s.value(13).toInt() != o.fields->checkDate || s.value(14).toString() != o.fields->checkBank
                || s.value(15).toInt() != o.fields->cardType))
            refuse(MoneyRefusal::RecordChanged);
        // Reached only when the stamp agrees with the row. A voucher voided after the screen read
        // it gives RecordChanged above; one already voided when read gives RecordDeleted here.
        if (o.deleted)
            refuse(MoneyRefusal::RecordDeleted);
        oldDate = o.transDate;
        // With typing off, an edit made today must not move the voucher to today, so the stored
        // date, time and adjustment replace those that whenWritten gave.
        if (!settings.dateTimeAllowed) {
            v.transDate = s.value(0).toInt();
            v.transTime = s.value(16).toInt();
            v.iAdjust = s.value(17).toInt();
        }
        // The old effect is worked out by the same function as the new one, so its negation
        // cancels what the saved values stand for.
        oldEffect = finance::EffectOf(v.transType, o.debits, o.credits, o.payMethod);
        // An edit takes its invoice from the stored row and ignores the one in the request, so a
        // voucher can't be moved to another invoice.
        link = {s.value(6).toInt(), s.value(7).toInt(),  s.value(8).toInt(),
                s.value(9).toInt(), s.value(10).toInt(), o.custId};
    } else {
        // A positive number was chosen by the caller and must be free within its kind; zero or
        // less asks for the next number.
        if (v.transId > 0) {
            if (tx.value(QStringLiteral("Select 1 From Vouchers Where (Trans_type = ?) And (Trans_id = ?)"),
                         {v.transType, v.transId})
                    .isValid())
                refuse(MoneyRefusal::VoucherIdExists);
        } else {
            v.transId = nextNumber(tx, QStringLiteral("Vouchers"), QStringLiteral("Trans_id"),
                                   QStringLiteral("Trans_type = ?"), {v.transType});
        }
        if (patient) {
            if (v.billId == 0)
                refuse(MoneyRefusal::SourceMissing);
            const StoredInvoice bill = readInvoice(tx, v.billType, v.billId);
            if (!bill.exists)
                refuse(MoneyRefusal::SourceMissing);
            // Duty type, doctor, clinic and customer come from the invoice header, not from the
            // request, so voucher and invoice agree when the voucher is made.
            link = {v.billType, v.billId, bill.dutyType, bill.doctorId, bill.clinicId, bill.custId};
        }
    }

    // Nothing is added to, or changed on, a voided invoice.
    if (patient && readInvoice(tx, link.billType, link.billId).deleted)
        refuse(MoneyRefusal::InvoiceVoided);

    // The checks, with this voucher's own saved amount left out.
    finance::VoucherLimits limits;
    limits.cap = request.cap;
    if (v.transType == finance::Collecting || v.transType == finance::Outlay) {
        // The invoice is read here for edits too, as the branch above reads it only for new
        // vouchers.
        const StoredInvoice bill = readInvoice(tx, link.billType, link.billId);
        // The paid amount already includes this voucher when it is edited, so its old share is
        // passed along; otherwise an edit would be measured against a due that it had itself
        // reduced.
        finance::SetInvoiceLimits(limits, billing::InvoiceDue(bill.net(), bill.amount), oldEffect.billAmount);
    }
    if (v.transType == finance::Draw) {
        Ledgers ledgers(tx.connection());
        const Currency cash = ledgers.CashAmountDate(v.transDate, v.iAdjust);
        // The ledger reports a failed read through error(), not through its return value, so this
        // must be tested before the cash figure is used.
        if (!ledgers.error().isEmpty())
            WriteTransaction::fail(ledgers.error());
        // The old date and debits let the limit allow for the cash this voucher had already drawn.
        // The original is read only for an edit, as a new voucher has none.
        limits.cashOfDate = finance::DrawCashLimit(cash, edit, oldDate, edit ? request.original->debits : Currency(),
                                                   v.transDate, v.debits);
    }
    // This is the last check before the first write; the writes below can still be refused by the
    // cash box or the money bound.
    const MoneyRefusal refusal = finance::CheckVoucher(
        {v.transType, v.debits, v.credits, v.payMethod, v.checkId, v.checkDate, v.checkBank}, limits);
    if (refusal != MoneyRefusal::None)
        refuse(refusal);

    // The old effect out, the row, the new effect in.
    if (edit) {
        // The reversal goes to the old date, as the voucher may have moved to another month.
        post(tx, finance::Negated(oldEffect), link.custId, oldDate);
        // Old out, then new in: with 250 paid, a bill amount changed from 100 to 150 goes to 150
        // here and to 300 after the last step.
        addToAmount(tx, link.billType, link.billId, -oldEffect.billAmount);
        WriteTransaction::checkpoint("SaveVoucher.reversed");
        // The invoice link, customer and user columns are left alone, so an edited voucher keeps
        // the user who entered it.
        tx.exec(QStringLiteral("Update Vouchers Set Trans_date = ?, Trans_time = ?, iAdjust = ?, Debits = ?, "
                               "Credits = ?, Pay_method = ?, Check_id = ?, Check_date = ?, Check_bank = ?, "
                               "Card_type = ?, Remarks = ? Where (Trans_type = ?) And (Trans_id = ?)"),
                {v.transDate, v.transTime, v.iAdjust, bound(v.debits), bound(v.credits), v.payMethod, v.checkId,
                 v.checkDate, v.checkBank, v.cardType, v.remarks, v.transType, v.transId});
    } else {
        // The values are bound by position, and Deleted is a literal 0 between user and
        // adjustment, so the list of values has one entry fewer than the columns.
        tx.exec(QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Duty_type, "
                               "Doctor_id, Clinic_id, Cust_id, Bill_type, Bill_id, Debits, Credits, Pay_method, "
                               "Check_id, Check_date, Check_bank, Card_type, Remarks, User_id, Deleted, iAdjust) "
                               "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                {v.transType,     v.transId,        v.transDate,      v.transTime,   link.dutyType,
                 link.doctorId,   link.clinicId,    key(link.custId), link.billType, link.billId,
                 bound(v.debits), bound(v.credits), v.payMethod,      v.checkId,     v.checkDate,
                 v.checkBank,     v.cardType,       v.remarks,        m_user.id,     v.iAdjust});
    }
    WriteTransaction::checkpoint("SaveVoucher.written");
    // New and edited vouchers share these last steps; an edit has already had its old effect
    // removed, so the full new effect is posted, not a difference.
    const finance::VoucherEffect effect = finance::EffectOf(v.transType, v.debits, v.credits, v.payMethod);
    post(tx, effect, link.custId, v.transDate);
    addToAmount(tx, link.billType, link.billId, effect.billAmount);
    WriteTransaction::checkpoint("SaveVoucher.posted");

    // The number is returned because the caller doesn't know it when it was assigned here.
    answer.transId = v.transId;
    answer.custId = link.custId;
}
