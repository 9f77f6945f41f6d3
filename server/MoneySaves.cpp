// The money saves: invoices, the close rule and vouchers, each one
// transaction. Every statement binds its values.
#include "server/MoneySaves.h"

#include "common/ClientDates.h"
#include "common/InvoiceSettings.h"
#include "common/SetupData.h"
#include "domain/billing/InvoiceLines.h"
#include "domain/billing/InvoiceTotals.h"
#include "domain/billing/LinePricing.h"
#include "domain/finance/MoneyBounds.h"
#include "domain/finance/VoucherRules.h"
#include "platform/base/CheckedMoney.h"
#include "platform/base/RealDates.h"
#include "platform/sql/SqlConnection.h"
#include "server/CompanyVisit.h"
#include "server/Ledgers.h"
#include "server/MoneyBinding.h"
#include "server/PeriodicLines.h"
#include "server/UserRights.h"
#include "server/ServerCalendar.h"
#include "server/SettingsRowsReader.h"
#include "server/WriteTransaction.h"

#include <QHash>

using billing::InvoiceCloseAnswer;
using billing::InvoiceCloseRequest;
using billing::InvoiceSaveAnswer;
using billing::InvoiceSaveRequest;
using billing::LineChange;
using billing::LineMoney;
using finance::MoneyRefusal;
using finance::VoucherSaveAnswer;
using finance::VoucherSaveRequest;
using moneybinding::bound;
using moneybinding::key;
using moneybinding::money;

namespace {

// A refusal thrown inside a save; the transaction rolls back on the way out.
struct Refused {
    // Carried up to run(), which makes it the answer's refusal and fills in the code's own text
    // when the message is empty.
    MoneyRefusal code;
    QString message; // for BadRequest; the code's text otherwise
};

// Ends the save from whatever helper it is called in. run() catches the Refused, so the helpers
// need no result for their callers to check.
[[noreturn]] void refuse(MoneyRefusal code, const QString &message = {})
{
    throw Refused{code, message};
}

// A stored time is a time of day (hour 0 to 23, minute 0 to 59).
void requireTimeOfDay(int time)
{
    // Integer times are hour times 100 plus minute, so 1330 is a time of day, while 1275 has no
    // such minute and is refused.
    if (!dates::IsRealIntTime(time))
        refuse(MoneyRefusal::BadRequest, QStringLiteral("The time %1 is no time of day.").arg(time));
}

// The server's time of day as an Integer time.
int nowTime()
{
    // Hour and minute come from one reading of the clock, so they cannot fall on either side of a
    // full hour. 9:05 gives 905 and 14:30 gives 1430.
    const QTime t = servercalendar::Now().time();
    return t.hour() * 100 + t.minute();
}

// The number after the largest of `field`; NumberBeyondRange when none is left.
int nextNumber(WriteTransaction &tx, const QString &table, const QString &field, const QString &where,
               const QVariantList &params)
{
    // `where` picks the series being numbered: Bill_id within a bill type, Trans_id within a
    // voucher kind, Row_id within an invoice. The number follows the largest one present and gaps
    // are not filled: 1, 2 and 5 give 6.
    const std::optional<int> next = tx.numberAfterLargest(table, field, where, params);
    if (!next)
        refuse(MoneyRefusal::NumberBeyondRange);
    return *next;
}

// An amount a save computed (a line, a header) beyond the bound refuses it.
void requireBound(Currency amount)
{
    // Meant for a finished total. Sums that could overflow on the way are caught earlier by
    // CheckedMoneySum, CheckedAdd or the overflow flag of the totals.
    if (!finance::WithinMoneyBound(amount))
        refuse(MoneyRefusal::BeyondBound);
}


// The stored header of an invoice.
struct StoredInvoice {
    // Stays false when no row was found, and the other members keep their defaults. saveInvoice
    // counts on this for a new invoice, whose patDisc, amount and receiptId start from those
    // values.
    bool exists = false;
    int billDate = 0;
    qint64 custId = 0;
    int doctorId = 0, clinicId = 0, dutyType = 0;
    Currency totalCost, coDisc, patDisc, amount;
    int receiptId = 0;
    bool deleted = false;
    bool isPeriodic = false;
    int contractId = 0, contractClassId = 0, followupDate = 0, claimType = 0;
    QString approvalId;

    // What the invoice stands for in the patient's ledger. Saves post the difference between this
    // value and the one after the change, so it has to come from the row as it was before the save
    // touched it.
    Currency net() const { return InvoicePatientDebit(totalCost, coDisc, patDisc); }
};

// Values are taken by position, so the indexes below must follow the column list. A missing row is
// returned with exists = false and not refused here, because the callers treat it differently:
// closeInvoice answers Kept, a new voucher gets SourceMissing, others RecordChanged.
StoredInvoice readInvoice(WriteTransaction &tx, int billType, int billId)
{
    const sql::SqlResult r = tx.exec(
        QStringLiteral("Select Bill_date, Cust_id, Doctor_id, Clinic_id, Duty_type, Total_Cost, Co_disc, Pat_disc, "
                       "Amount, Receipt_id, Deleted, IsPeriodic, Contract_id, Contract_class_id, Followup_date, "
                       "Claim_Type, Approval_id From Bills_a Where (Bill_type = ?) And (Bill_id = ?)"),
        {billType, billId});
    StoredInvoice s;
    if (r.rows.isEmpty())
        return s;
    const auto &v = r.rows.first();
    s.exists = true;
    s.billDate = v.value(0).toInt();
    // The id is held as the raw units of a Currency. It has to be turned back before it is bound,
    // as readPatientPricing does with Currency::fromUnits.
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
    return s;
}

// Compares the stored row with what the editor read before the user began. Example: the screen
// read an amount of 0, a voucher of 200 has been saved since, 200 differs from 0, and the save
// ends with RecordChanged instead of writing over the payment.
bool matches(const StoredInvoice &s, const billing::InvoiceStamp &stamp)
{
    const auto &f = stamp.fields;
    // The last four fields are compared when the stamp brings them; a stamp without them is judged
    // by the first group alone.
    return s.custId == stamp.custId && s.doctorId == stamp.doctorId && s.clinicId == stamp.clinicId &&
           s.totalCost == stamp.totalCost && s.coDisc == stamp.coDisc && s.patDisc == stamp.patDisc &&
           s.amount == stamp.amount && s.receiptId == stamp.receiptId && s.deleted == stamp.deleted &&
           (!f || (s.dutyType == f->dutyType && s.approvalId == f->approvalId && s.followupDate == f->followupDate &&
                   s.claimType == f->claimType));
}

// Deleted vouchers are counted too, since the statement has no condition on Deleted. saveInvoice
// reads a count above zero as a payment already taken, and closeInvoice passes it to the close
// rule.
int voucherCount(WriteTransaction &tx, int billType, int billId)
{
    return int(tx.value(QStringLiteral("Select Count(*) From Vouchers Where (Bill_type = ?) And (Bill_id = ?)"),
                        {billType, billId})
                   .toLongLong());
}

// The lines of an invoice as their money rules see them.
QVector<LineMoney> storedLines(WriteTransaction &tx, int billType, int billId)
{
    const sql::SqlResult r = tx.exec(
        QStringLiteral("Select Qty, Unit_price, Pat_disc, Co_disc, VAT_B, VAT_Ratio From Bills_b "
                       "Where (Bill_type = ?) And (Bill_id = ?)"),
        {billType, billId});
    QVector<LineMoney> lines;
    // VAT_B is selected before VAT_Ratio, but LineMoney takes the ratio first, hence index 5 ahead
    // of index 4. In plain order a tax amount would enter the totals as a rate.
    for (const auto &v : r.rows)
        lines.push_back({v.value(0).toInt(), money(v.value(1)), money(v.value(2)), money(v.value(3)),
                         money(v.value(5)), money(v.value(4))});
    return lines;
}

// Adds `delta` to the paid amount of an invoice.
void addToAmount(WriteTransaction &tx, int billType, int billId, Currency delta)
{
    // A zero delta leaves the invoice alone, so saveVoucher can call this for a voucher that moves
    // no invoice money without looking at its kind.
    if (delta.isZero())
        return;
    // The amount is read afresh instead of being passed in, because an edited voucher comes here
    // twice. With 300 paid and an effect changed from 100 to 150, the first call writes 200 and
    // the second reads that 200 and writes 350.
    const std::optional<Currency> amount = CheckedAdd(
        money(tx.value(QStringLiteral("Select Amount From Bills_a Where (Bill_type = ?) And (Bill_id = ?)"),
                       {billType, billId})),
        delta);
    // An addition that overflowed has no value and is refused in the same way as a sum past the
    // bound.
    if (!amount || !finance::WithinMoneyBound(*amount))
        refuse(MoneyRefusal::BeyondBound);
    tx.exec(QStringLiteral("Update Bills_a Set Amount = ? Where (Bill_type = ?) And (Bill_id = ?)"),
            {bound(*amount), billType, billId});
}

// Posts an effect to both ledgers; a cash month that would end below zero
// refuses the whole save.
void post(WriteTransaction &tx, const finance::VoucherEffect &e, qint64 custId, int date)
{
    // The patient is posted before the cash box. When the cash posting is refused, refuse() throws
    // and the patient posting is undone with the rest of the transaction. The date decides the
    // month in both ledgers.
    Ledgers ledgers(tx.connection());
    if (e.touchesCust)
        ledgers.PostCustInTransaction(custId, date, e.custDebits, e.custCredits);
    if (e.touchesCash && !ledgers.PostCashInTransaction(date, e.cashDebits, e.cashCredits))
        refuse(MoneyRefusal::CashBoxRefused);
}

// Inserts a voucher row of the invoice editors: collecting (0) or outlay (1)
// of `amount`, paid in cash, for the invoice `billId` of the header `h`.
void insertInvoiceVoucher(WriteTransaction &tx, int kind, int transId, int date, int time, int iAdjust,
                          int billType, int billId, const StoredInvoice &h, Currency amount, qint64 userId)
{
    // Collecting fills Credits and leaves Debits at zero; an outlay does the opposite. The row is
    // all that is written here: ledgers and the invoice's Amount remain the caller's task.
    const bool collecting = kind == finance::Collecting;
    tx.exec(QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Duty_type, "
                           "Doctor_id, Clinic_id, Cust_id, Bill_type, Bill_id, Debits, Credits, Pay_method, User_id, "
                           "Deleted, iAdjust) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?)"),
            {kind, transId, date, time, h.dutyType, h.doctorId, h.clinicId, key(h.custId), billType, billId,
             bound(collecting ? Currency() : amount), bound(collecting ? amount : Currency()), userId, iAdjust});
}

// What the stored rows hold of a service, nullopt when Proc_b has none.
std::optional<billing::ServiceFacts> readService(WriteTransaction &tx, int procId)
{
    // The left join keeps a service whose group has no row in Proc_a. With an inner join such a
    // service would look missing, and saveInvoice would refuse its line with InvalidProcId.
    const sql::SqlResult r =
        tx.exec(QStringLiteral("Select b.Group_id, b.Cost, b.Offer_cost, b.VAT, a.VAT From Proc_b As b Left Join "
                               "Proc_a As a On (a.Item_ID = b.Group_id) Where b.Proc_id = ?"),
                {procId});
    if (r.rows.isEmpty())
        return std::nullopt;
    const auto &v = r.rows.first();
    return billing::ServiceFacts{v.value(0).toInt(), money(v.value(1)), money(v.value(2)), money(v.value(3)),
                                 money(v.value(4))};
}

// The patient's normal class (0 for none) and whether he is a citizen.
struct PatientPricing {
    int classId = 0;
    bool citizen = false;
};

// A patient without a row gets class 0 and no citizenship. saveInvoice has already made sure that
// the customer exists, so it does not meet this default.
PatientPricing readPatientPricing(WriteTransaction &tx, qint64 custId)
{
    const sql::SqlResult r =
        tx.exec(QStringLiteral("Select Class_id, National_id From Customers Where Cust_id = ?"),
                {QVariant::fromValue(Currency::fromUnits(custId))});
    if (r.rows.isEmpty())
        return {};
    // National_id 1 counts as citizen; the flag goes into the pricing facts of cash lines and
    // company lines alike.
    return {r.rows.first().value(0).toInt(), r.rows.first().value(1).toInt() == 1};
}

// The line without the money and terms a request may send: what the save
// stores of them is its own.
billing::InvoiceLine withoutMoney(const billing::InvoiceLine &sent)
{
    // Copying into a fresh line means that what is not listed, prices, discounts and contract
    // terms among it, falls back to its default. A field added to InvoiceLine is dropped here as
    // well until it is listed.
    billing::InvoiceLine l;
    l.rowId = sent.rowId;
    l.procId = sent.procId;
    l.qty = sent.qty;
    l.techId = sent.techId;
    l.procTime = sent.procTime;
    l.dutyType = sent.dutyType;
    l.doctorId = sent.doctorId;
    l.clinicId = sent.clinicId;
    l.approvalId = sent.approvalId;
    return l;
}

// A line's figures beyond the bound, or beyond what Currency holds on the
// way, refuse the save.
void requireLineBound(const LineMoney &m)
{
    // Price and VAT_B are both per unit: 3 units at 100 with 15 VAT make 300 + 45 = 345. The sum
    // is checked while it grows, because a product can leave the range of Currency before there is
    // a value to compare with the bound.
    CheckedMoneySum line;
    line.addTimes(m.unitPrice, m.qty).addTimes(m.vatB, m.qty);
    if (!line.value() || !finance::WithinMoneyBound(*line.value()))
        refuse(MoneyRefusal::BeyondBound);
}

} // namespace

// What the saves need of the stored settings. The tax base and both roundings are held twice, here
// for headers and visits and inside `pricing` for lines, and the two copies must agree.
struct MoneySaves::Settings {
    int roundingNormal = 0;
    int roundingInsurance = 5;
    billing::VatBase vatBase = billing::VatBase::Kept;
    billing::PricingSettings pricing;
    int today = 0; // in the working calendar
};

// The reader's statements go through tx, so settings are read inside the save's transaction. The
// request supplies neither the rounding nor the tax base nor today's date.
MoneySaves::Settings MoneySaves::readSettings(WriteTransaction &tx)
{
    SettingsRowsReader store([&tx](const QString &sql) { return tx.exec(sql); },
                             QStringLiteral("146, 147, 156, 159, 215, 269, 270, 271, 272, 273, 274, 275, 276, 277"));
    TAppSetupDataRec data;
    TCurrNames names;
    LoadSettingsOptions options;
    options.allKeys = true;
    LoadSettings(store, 0, data, names, options);
    Settings s;
    s.roundingNormal = data.RoundingNormalInvoice;
    s.roundingInsurance = data.RoundingInsuranceInvoice;
    s.vatBase = billing::VatBaseOf(data.Calculate_the_tax_on_the_price_before_deduction,
                                   data.Calculate_the_tax_on_the_price_after_deduction,
                                   data.Calculating_the_tax_on_bear);
    s.pricing.tax = TaxSettingsOf(data);
    // Copied from `s` and not derived a second time, so lines and headers cannot end up on
    // different tax bases or roundings.
    s.pricing.vatBase = s.vatBase;
    s.pricing.roundingNormal = s.roundingNormal;
    s.pricing.roundingInsurance = s.roundingInsurance;
    s.pricing.typedOnConsultations = data.ForceChangeServiceCostinNoraml;
    WorkingCalendar calendar;
    calendar.UseHijri = data.UseHijri;
    calendar.iHijriAdjust = data.iHijriAdjust;
    // Server clock and calendar settings together give a date of the same form as a stored
    // Bill_date, which saveInvoice compares with it before a visit's line may be deleted.
    s.today = TodayIntDate(calendar, servercalendar::Now().date());
    return s;
}

namespace {

struct HeaderTotals {
    Currency totalCost, coDisc, patDisc, vat;
};

// The header of an invoice from its stored lines by the invoice rules of its
// bill type; a cash header's discount by CashHeaderDiscount.
HeaderTotals headerTotals(WriteTransaction &tx, const MoneySaves::Settings &settings, int type, int billId,
                          std::optional<Currency> typedDiscount, Currency storedPatDisc, bool linesChanged)
{
    // The figures come from Bills_b as stored. Callers therefore write their line changes, and a
    // visit's rebuild, before they ask for the header; otherwise it would be totalled from the old
    // lines.
    const QVector<LineMoney> lines = storedLines(tx, type, billId);
    HeaderTotals h;
    // A company header is rounded by its own setting and takes no patient discount: patDisc keeps
    // its default, and typedDiscount is not looked at.
    if (type == billing::CompanyBill) {
        const billing::CompanyTotals t = billing::CompanyInvoiceTotals(lines, settings.roundingInsurance);
        if (t.overflow)
            refuse(MoneyRefusal::BeyondBound);
        h.totalCost = t.totalCost;
        h.coDisc = t.coDisc;
        h.vat = t.vat;
        return h;
    }
    const billing::CashTotals t = billing::CashInvoiceTotals(lines, settings.roundingNormal);
    if (t.overflow)
        refuse(MoneyRefusal::BeyondBound);
    // The discounts on the lines are summed apart from the totals, because CashHeaderDiscount
    // takes them beside the typed and the stored header discount. No result from it means the
    // discount cannot stand, and the save ends with InvalidDiscount.
    CheckedMoneySum discounts;
    for (const LineMoney &l : lines)
        discounts.add(l.patDisc);
    if (discounts.overflowed())
        refuse(MoneyRefusal::BeyondBound);
    const Currency linesDiscount = *discounts.value();
    const std::optional<Currency> discount =
        billing::CashHeaderDiscount(t, linesDiscount, typedDiscount, storedPatDisc, linesChanged);
    if (!discount)
        refuse(MoneyRefusal::InvalidDiscount);
    h.totalCost = t.totalCost;
    h.patDisc = *discount;
    h.vat = t.vat;
    return h;
}

} // namespace

// Throws instead of answering, so a right can be demanded in the middle of a save. Where either of
// two rights will do, the saves ask UserRights::Allows themselves.
void MoneySaves::requireRight(const QString &screenKey, const QString &action) const
{
    if (!UserRights::Allows(m_user, screenKey, action))
        refuse(MoneyRefusal::NoPermission);
}

namespace {

// The answer stored for a request id sent again; refuses an id used for
// another request.
template <typename Answer>
bool replay(WriteTransaction &tx, const SaveRequestKey &key, Answer *answer)
{
    // There are three ways out: an unknown id gives false and the save runs, an id stored for this
    // request fills *answer and gives true, and an id that belongs to another request is refused.
    bool reused = false;
    const std::optional<QJsonObject> stored = SaveRequests::Stored(tx, key, &reused);
    if (reused)
        refuse(MoneyRefusal::BadRequest, SaveRequests::ReusedText(key.requestId));
    if (!stored)
        return false;
    // A stored answer that cannot be read ends in a failure. Returning false here would run the
    // body again and carry out the same request twice.
    QString error;
    if (!fromJson(*stored, answer, &error))
        WriteTransaction::fail(error);
    return true;
}

} // namespace

// The frame shared by the public saves: look for an earlier answer, run the body, record the
// answer, commit, and translate the way it ended. The body fills `answer` directly, so a failure
// or refusal puts a fresh Answer in its place; otherwise numbers of rows that were rolled back
// would reach the caller.
template <typename Answer, typename Body>
Answer MoneySaves::run(Body &&body)
{
    Answer answer;
    QString error;
    bool replayed = false;
    try {
        const bool done = RunWriteTransaction(
            m_db,
            [&](WriteTransaction &tx) {
                // Example: an invoice is committed, but the answer is lost on its way. The client
                // sends the same request id again and receives the stored answer with the first
                // invoice's number, and no second invoice is made. Without a request id the body
                // simply runs.
                if (m_request && replay(tx, *m_request, &answer)) {
                    replayed = true;
                    return false; // answered before: roll back, write nothing
                }
                body(tx, answer);
                // Recorded in the transaction that writes the rows it describes, so both are kept
                // or neither is. It follows the body because the answer is complete only then.
                if (m_request)
                    SaveRequests::Record(tx, *m_request, toJson(answer));
                return true;
            },
            &error);
        // The deliberate rollback of a replay also returns false; `replayed` keeps the answer that
        // was found from being replaced by a failure.
        if (!done && !replayed) {
            answer = Answer();
            answer.refusal = MoneyRefusal::Failure;
            answer.message = error;
        }
    } catch (const Refused &r) {
        // A refusal leaves the body before the answer is recorded, so the same request id can be
        // sent again once the cause has been put right.
        answer = Answer();
        answer.refusal = r.code;
        answer.message = r.message.isEmpty() ? finance::MoneyRefusalText(r.code, false) : r.message;
    }
    return answer;
}

InvoiceSaveAnswer MoneySaves::SaveInvoice(const InvoiceSaveRequest &request)
{
    return run<InvoiceSaveAnswer>(
        [&](WriteTransaction &tx, InvoiceSaveAnswer &answer) { saveInvoice(tx, request, answer); });
}

InvoiceCloseAnswer MoneySaves::CloseInvoice(const InvoiceCloseRequest &request)
{
    return run<InvoiceCloseAnswer>(
        [&](WriteTransaction &tx, InvoiceCloseAnswer &answer) { closeInvoice(tx, request, answer); });
}

billing::InvoiceVoidAnswer MoneySaves::VoidInvoice(const billing::InvoiceVoidRequest &request)
{
    return run<billing::InvoiceVoidAnswer>(
        [&](WriteTransaction &tx, billing::InvoiceVoidAnswer &) { voidInvoice(tx, request); });
}

// Voids an invoice that is neither paid nor claimed: the row stays with Deleted = 1, and its net
// leaves the patient's ledger. The separate checks come first so that the user learns the
// particular reason.
void MoneySaves::voidInvoice(WriteTransaction &tx, const billing::InvoiceVoidRequest &request)
{
    const int type = request.billType;
    const StoredInvoice stored = readInvoice(tx, type, request.billId);
    if (!stored.exists)
        refuse(MoneyRefusal::RecordChanged);
    if (stored.deleted)
        refuse(MoneyRefusal::AlreadyDeleted);
    if (stored.amount > Currency())
        refuse(MoneyRefusal::InvoicePaid);
    const qint64 claim =
        tx.value(QStringLiteral("Select Claim_id From Bills_a Where (Bill_type = ?) And (Bill_id = ?)"), {type, request.billId})
            .toLongLong();
    if (claim > 0)
        refuse(MoneyRefusal::InvoiceClaimed);
    if (type == billing::CashBill)
        requireRight(QStringLiteral("117"), QStringLiteral("Delete"));
    else if (type == billing::CompanyBill)
        requireRight(QStringLiteral("122"), QStringLiteral("Delete"));
    // The statement repeats the conditions checked above. An invoice paid, claimed or voided
    // between the read and this update is left as it is, and a count other than one row ends the
    // save before the ledger is touched.
    const sql::SqlResult changed =
        tx.exec(QStringLiteral("Update Bills_a Set Deleted = 1 Where (Bill_type = ?) And (Bill_id = ?) And "
                               "(Deleted = 0) And (Amount = 0) And (IsNull(Claim_id, 0) = 0)"),
                {type, request.billId});
    if (changed.rowsAffected != 1)
        refuse(MoneyRefusal::AlreadyDeleted);
    WriteTransaction::checkpoint("VoidInvoice.voided");
    // Posted as a negative debit in the month of the invoice, not of today: a net of 230 on a
    // March invoice takes 230 off March's debits.
    if (!stored.net().isZero())
        Ledgers(tx.connection()).PostCustInTransaction(stored.custId, stored.billDate, -stored.net(), {});
    WriteTransaction::checkpoint("VoidInvoice.posted");
    // The rest of a company visit is written again as the close rule does:
    // its shares, its complement and the patient's debit without this invoice.
    if (type == billing::CompanyBill) {
        // The rebuild follows the update above, so it finds this invoice already voided. Settings
        // are read here because a cash invoice does not need them.
        const Settings settings = readSettings(tx);
        if (companyvisit::Rebuild(tx, {stored.custId, stored.contractId, stored.contractClassId, stored.billDate}, 0,
                                  {}, settings.vatBase, settings.roundingInsurance,
                                  {stored.followupDate, stored.dutyType, stored.doctorId, stored.clinicId, nowTime(),
                                   settings.today, nowTime()})
                .overflow)
            refuse(MoneyRefusal::BeyondBound);
    }
}

VoucherSaveAnswer MoneySaves::SaveVoucher(const VoucherSaveRequest &request)
{
    return run<VoucherSaveAnswer>(
        [&](WriteTransaction &tx, VoucherSaveAnswer &answer) { saveVoucher(tx, request, answer); });
}

// Creates or changes an invoice. Checks and rights come first, then the header row, the line
// changes, the visit's rebuild, the totals, the patient's posting, the first payment and finally
// the header's money. Steps build on what earlier ones stored: lines need the final Bill_id,
// totals need the stored lines, and the payment is measured against the new net.
void MoneySaves::saveInvoice(WriteTransaction &tx, const InvoiceSaveRequest &request, InvoiceSaveAnswer &answer)
{
    const billing::InvoiceHeader &h = request.header;
    const int type = h.billType;
    const bool company = type == billing::CompanyBill;
    if (type != billing::CashBill && !company)
        refuse(MoneyRefusal::BadRequest, QStringLiteral("Unknown bill type %1").arg(type));
    QString why;
    if (const MoneyRefusal r = billing::CheckRequestValues(request, &why); r != MoneyRefusal::None)
        refuse(r, why);

    // The stored invoice and the stamp the screen read of it.
    const StoredInvoice stored = h.billId > 0 ? readInvoice(tx, type, h.billId) : StoredInvoice();
    // A bill number in the request means an edit, and an edit must bring the stamp it was based
    // on. Without a stamp there is nothing to compare, and it is refused like a row that has
    // changed.
    if (h.billId > 0) {
        if (!stored.exists || !request.original || !matches(stored, *request.original))
            refuse(MoneyRefusal::RecordChanged);
        if (stored.deleted)
            refuse(MoneyRefusal::RecordDeleted);
    }
    // For an existing invoice this flag, and the contract and class below, come from the stored
    // row. What the request says of them counts for a new invoice alone, so rights and terms
    // follow the invoice itself.
    const bool periodic = stored.exists ? stored.isPeriodic : h.isPeriodic;
    // A company visit (its periodic invoices too) is saved as one unit: its
    // lines are entered and deleted, never changed, and every line change
    // rewrites the visit's lines and headers.
    const bool visit = company;
    const int contractId = stored.exists ? stored.contractId : h.contractId;
    const int contractClassId = stored.exists ? stored.contractClassId : h.contractClassId;
    // A visit is found by patient, contract, class and date, the key handed to Rebuild. Another
    // patient on one invoice would part it from the other invoices of its visit.
    if (visit && stored.exists && h.custId != stored.custId)
        refuse(MoneyRefusal::BadRequest, QStringLiteral("The patient of a company invoice cannot be changed."));

    // Rights of the invoice's screen.
    const QString screen = UserRights::InvoiceScreenKey(type, periodic);
    // Sending the present number is no renumbering: newBillId 57 on invoice 57 leaves the keys
    // alone and does not count as a header change.
    const bool renumbered = stored.exists && h.newBillId > 0 && h.newBillId != h.billId;
    if (!stored.exists) {
        requireRight(screen, QStringLiteral("Add"));
    } else {
        // Either right opens an existing invoice, since a user with Add alone may still enter
        // lines on it. Changes to the header itself ask for Edit below.
        if (!UserRights::Allows(m_user, screen, QStringLiteral("Add")) &&
            !UserRights::Allows(m_user, screen, QStringLiteral("Edit")))
            refuse(MoneyRefusal::NoPermission);
        // The list is kept by hand and must cover the fields that the header update writes; one
        // left out could be changed without the Edit right. A typed discount equal to the stored
        // one is no change, while a first payment counts as one.
        const bool headerChanged = renumbered || h.custId != stored.custId || h.doctorId != stored.doctorId ||
                                   h.clinicId != stored.clinicId || h.dutyType != stored.dutyType ||
                                   h.followupDate != stored.followupDate || h.approvalId != stored.approvalId ||
                                   h.claimType != stored.claimType ||
                                   (h.typedDiscount && *h.typedDiscount != stored.patDisc) ||
                                   request.firstPayment > Currency();
        if (headerChanged)
            requireRight(screen, QStringLiteral("Edit"));
    }
    // The periodic editors take lines with their Edit right.
    const QString lineRight = periodic ? QStringLiteral("Edit") : QStringLiteral("Add");
    // Rights are settled for the whole list before the first write: nine inserts and one delete
    // need both the line right and Delete, or nothing is saved.
    for (const LineChange &c : request.lines)
        requireRight(screen, c.kind == LineChange::Delete ? QStringLiteral("Delete") : lineRight);

    // The header's own checks.
    if (h.doctorId < 1)
        refuse(company ? MoneyRefusal::InvalidDoctorName : MoneyRefusal::InvalidDoctorId);
    if (h.clinicId < 1)
        refuse(company ? MoneyRefusal::InvalidClinicName : MoneyRefusal::InvalidClinicId);
    // The id must name an existing customer, not merely be positive, because the ledger is posted
    // under it and pricing reads the patient's class by it.
    if (h.custId < 1 ||
        !tx.value(QStringLiteral("Select 1 From Customers Where Cust_id = ?"), {key(h.custId)}).isValid())
        refuse(MoneyRefusal::RecordChanged);
    // An edit does not write Bill_date or Bill_time and works with the stored date further on, so
    // both are checked for a new invoice alone.
    if (!stored.exists && !finance::IsValidIntDate(h.billDate))
        refuse(MoneyRefusal::IncorrectDate);
    if (!stored.exists)
        requireTimeOfDay(h.billTime);
    if (h.followupDate != 0 && !finance::IsValidIntDate(h.followupDate))
        refuse(MoneyRefusal::IncorrectDate);
    const MoneyRefusal numberUsed = company ? MoneyRefusal::DuplicatedInvoiceNo : MoneyRefusal::BillIdExists;
    const auto numberTaken = [&](int id) {
        // Numbers are unique within a bill type. A voided invoice keeps its number taken, as the
        // query does not look at Deleted.
        return tx.value(QStringLiteral("Select 1 From Bills_a Where (Bill_type = ?) And (Bill_id = ?)"), {type, id})
            .isValid();
    };

    // The number, and the header row.
    int billId = h.billId;
    if (!stored.exists) {
        // A typed number is used when it is free; otherwise the series goes on. With 120 as the
        // largest, no typed number gives 121. A typed 200 gives 200, and the next automatic number
        // is then 201.
        if (h.newBillId > 0) {
            if (numberTaken(h.newBillId))
                refuse(numberUsed);
            billId = h.newBillId;
        } else {
            billId = nextNumber(tx, QStringLiteral("Bills_a"), QStringLiteral("Bill_id"), QStringLiteral("Bill_type = ?"),
                                   {type});
        }
        // The money columns start at zero and are filled by the last update of the save, when the
        // lines have been priced and totalled. Contract and class are written here and not by the
        // edit's update.
        tx.exec(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Duty_type, Doctor_id, "
                               "Clinic_id, Cust_id, Contract_id, Contract_class_id, Approval_id, Claim_id, "
                               "Total_Cost, Co_disc, Pat_disc, Amount, Followup_date, Receipt_id, User_id, Deleted, "
                               "iAdjust, IsPeriodic, Claim_Type, VAT_B) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, "
                               "0, 0, 0, 0, ?, 0, ?, 0, ?, ?, ?, 0)"),
                {type, billId, h.billDate, h.billTime, h.dutyType, h.doctorId, h.clinicId, key(h.custId),
                 h.contractId, h.contractClassId, h.approvalId, h.followupDate, m_user.id, h.iAdjust, h.isPeriodic,
                 h.claimType});
    } else {
        if (renumbered) {
            if (numberTaken(h.newBillId))
                refuse(numberUsed);
            billId = h.newBillId;
            // New number, type and old number, in the order of the question marks, serve all five
            // statements. The other tables refer to the invoice by type and number, so one left
            // out would go on pointing to the old number. From here on the rows are found under
            // the new billId.
            const QVariantList keys{billId, type, h.billId};
            tx.exec(QStringLiteral("Update Bills_a Set Bill_id = ? Where (Bill_type = ?) And (Bill_id = ?)"), keys);
            tx.exec(QStringLiteral("Update Bills_b Set Bill_id = ? Where (Bill_type = ?) And (Bill_id = ?)"), keys);
            tx.exec(QStringLiteral("Update Bills_C Set Bill_id = ? Where (Bill_type = ?) And (Bill_id = ?)"), keys);
            tx.exec(QStringLiteral("Update Vouchers Set Bill_id = ? Where (Bill_type = ?) And (Bill_id = ?)"), keys);
            tx.exec(QStringLiteral("Update Wait_List Set Bill_id = ? Where (Bill_type = ?) And (Bill_id = ?)"), keys);
        }
        tx.exec(QStringLiteral("Update Bills_a Set Duty_type = ?, Doctor_id = ?, Clinic_id = ?, Cust_id = ?, "
                               "Approval_id = ?, Followup_date = ?, Claim_Type = ? Where (Bill_type = ?) And "
                               "(Bill_id = ?)"),
                {h.dutyType, h.doctorId, h.clinicId, key(h.custId), h.approvalId, h.followupDate, h.claimType, type,
                 billId});
    }
    WriteTransaction::checkpoint("SaveInvoice.header");

    // The line changes, in order.
    const Settings settings = readSettings(tx);
    // The patient is the one on the header being saved. When a cash invoice moves to another
    // patient, the lines in this request are priced by the new patient's class, and lines not in
    // the request keep their prices.
    const PatientPricing patient = readPatientPricing(tx, h.custId);
    const QVariantList invoiceKey{type, billId};
    // Pairs of invoice number and row id. Deletes of a visit are collected here for Rebuild, and a
    // row named twice counts once.
    QSet<QPair<int, int>> visitDeletes;
    for (const LineChange &change : request.lines) {
        billing::InvoiceLine line = change.line;
        if (visit && change.kind == LineChange::Update)
            refuse(MoneyRefusal::CompanyLineFixed);
        Currency storedVat; // what a line keeps with no tax base set
        // An update or delete must find its row with the values the screen showed. The row is read
        // again for each change, so a second change to the same row is compared with what the
        // first one stored.
        if (change.kind != LineChange::Insert) {
            const sql::SqlResult r = tx.exec(
                QStringLiteral("Select Proc_id, Qty, Unit_price, Co_disc, Pat_disc, VAT_B From Bills_b "
                               "Where (Bill_type = ?) And (Bill_id = ?) And (Row_id = ?)"),
                {type, billId, line.rowId});
            if (r.rows.isEmpty())
                refuse(MoneyRefusal::RecordChanged);
            const auto &v = r.rows.first();
            const billing::LineStamp &o = change.original;
            if (v.value(0).toInt() != o.procId || v.value(1).toInt() != o.qty || money(v.value(2)) != o.unitPrice ||
                money(v.value(3)) != o.coDisc || money(v.value(4)) != o.patDisc || money(v.value(5)) != o.vatB)
                refuse(MoneyRefusal::RecordChanged);
            storedVat = money(v.value(5));
        }
        if (change.kind == LineChange::Delete) {
            // A visit's line can be taken back on the invoice's own day and not later. Today is
            // the server's date, so an editor left open past midnight is refused too.
            if (visit && stored.billDate != settings.today)
                refuse(MoneyRefusal::EarlierDayLine);
            const QVariantList lineKey{type, billId, line.rowId};
            // Status 2 marks a session that was given. One such session keeps the line, because
            // deleting the line would remove the record of it together with the planned ones.
            if (tx.value(QStringLiteral("Select Count(*) From Bills_C Where (Bill_type = ?) And (Bill_id = ?) And "
                                        "(Proc_Row_id = ?) And (Status = 2)"),
                         lineKey)
                    .toLongLong() > 0)
                refuse(MoneyRefusal::CompletedSessions);
            if (visit) {
                // Deleted with the visit's rebuild below.
                visitDeletes.insert({billId, line.rowId});
                continue;
            }
            // Sessions refer to their line by Proc_Row_id, so they go with it. The line's money
            // leaves the header later, when the totals are taken from the rows that remain.
            tx.exec(QStringLiteral("Delete From Bills_C Where (Bill_type = ?) And (Bill_id = ?) And (Proc_Row_id = ?)"),
                    lineKey);
            tx.exec(QStringLiteral("Delete From Bills_b Where (Bill_type = ?) And (Bill_id = ?) And (Row_id = ?)"),
                    lineKey);
            continue;
        }

        // The line's money from the stored rows; of the request only what
        // the user chooses: the service, the quantity, a price where it is
        // typed, a discount for a patient without a class.
        const billing::LineChoice choice{line.qty, line.unitPrice, line.useOfferCost, line.patDisc};
        LineMoney m;
        int group = -1;
        if (visit) {
            // The visit's rebuild gives the line its company share; the
            // terms it was priced by go onto the line.
            if (line.procId < 1)
                refuse(MoneyRefusal::InvalidProcName);
            // The terms are looked up by the invoice's contract and class for this service. They
            // are asked for before the service itself, so a service missing in both places is
            // reported as NoServiceTerms.
            const std::optional<companyvisit::Terms> t =
                companyvisit::ReadTerms(tx, contractId, contractClassId, line.procId);
            if (!t)
                refuse(MoneyRefusal::NoServiceTerms);
            if (!tx.value(QStringLiteral("Select 1 From Proc_b Where Proc_id = ?"), {line.procId}).isValid())
                refuse(MoneyRefusal::InvalidProcName);
            group = t->groupId;
            const billing::ClassLimits limits = companyvisit::ReadLimits(tx, contractId, contractClassId);
            const billing::ServiceTerms &st = t->terms;
            // `choice` has already taken the quantity, price, offer flag and discount from the
            // line as sent, so they can be cleared here. Clearing the line before `choice` was
            // filled would price it from default values.
            line = withoutMoney(line);
            line.isExcepted = st.isExcepted;
            // An excepted service goes by its own figures and another by its group's, for this and
            // the next three fields. With a group discount of 10 and a service discount of 25, the
            // line stores 25 when excepted and 10 when not.
            line.discount = st.isExcepted ? st.servDiscount : st.grDiscount;
            line.bearPercent = st.isExcepted ? st.servBearPercent : st.grBearPercent;
            line.bearAmount = st.isExcepted ? st.servBearAmount : st.grBearAmount;
            line.coverage = st.isExcepted ? st.servCoverage : st.grCoverage;
            // The limits of the contract class are copied onto the line, which so records the
            // terms it was saved under.
            line.dayCoverage = limits.dayCoverage;
            line.yearCoverage = limits.yearCoverage;
            line.maxDayBear = limits.maxDayBear;
            line.chronicYearCoverage = tx.money(
                QStringLiteral("Select Chronic_Year_Coverage From Contract_Classes Where (Contract_id = ?) And "
                               "(Class_id = ?)"),
                {contractId, contractClassId});
            billing::ContractServiceFacts facts{st, group, t->serviceVat, t->groupVat, false, patient.citizen};
            facts.hasSpecialCost =
                tx.value(QStringLiteral("Select HasSpecialCost From Company_Contracts Where Contract_id = ?"),
                         {contractId})
                    .toBool();
            // Updates of a visit were refused and deletes have moved on, so the change is an
            // insert here and storedVat still has its default.
            const billing::CompanyLinePrice priced =
                billing::PriceCompanyLine(facts, choice, settings.pricing, periodic, storedVat);
            m = priced.money;
            line.curProcCost = priced.curProcCost;
        } else {
            if (line.procId < 1)
                refuse(MoneyRefusal::InvalidProcId);
            const std::optional<billing::ServiceFacts> service = readService(tx, line.procId);
            if (!service)
                refuse(MoneyRefusal::InvalidProcId);
            group = service->groupId;
            // The percent is read for a patient with a class. Class 0 leaves it at its default,
            // and a typed discount reaches the pricing through `choice`.
            billing::CashPatientFacts facts{patient.classId != 0, {}, patient.citizen};
            if (facts.hasClass)
                facts.classPercent =
                    tx.money(QStringLiteral("Select Pat_disc From Classes_cost Where (Class_id = ?) And (Proc_id = ?)"),
                             {patient.classId, line.procId});
            m = billing::PriceCashLine(*service, facts, choice, settings.pricing, periodic, storedVat);
            // A cash line carries no contract terms and no cost of a contract.
            line = withoutMoney(line);
        }
        // Checked after pricing, so the check sees the money the line will store and not the
        // amounts sent.
        const MoneyRefusal lineRefusal = billing::CheckLine(type, line.procId, m);
        if (lineRefusal != MoneyRefusal::None)
            refuse(lineRefusal);
        requireLineBound(m);
        // Group 1 holds the consultations: they get Proc_Type 2 and other services get 1.
        const int procType = line.procId < 1 ? -1 : group == 1 ? 2 : 1;
        // A line that is not a consultation has no follow-up; a consultation
        // keeps its own flag (0 when new), so a follow-up already done stays done.
        const bool followupDone = group != 1;
        if (change.kind == LineChange::Insert) {
            // The limit below falls on the row number, not on the count of lines: after rows 1 to
            // 5 with row 3 deleted, the next line is row 6.
            line.rowId = nextNumber(tx, QStringLiteral("Bills_b"), QStringLiteral("Row_id"),
                                       QStringLiteral("(Bill_type = ?) And (Bill_id = ?)"), invoiceKey);
            if (line.rowId > billing::MaxLinesPerInvoice)
                refuse(MoneyRefusal::TooManyLines);
            // Ids are appended in the order of the inserts in the request, which lets the editor
            // match them to its new lines.
            answer.newRowIds.push_back(line.rowId);
            // The row starts with its keys and service, and the update below fills in the rest.
            // New and changed lines thus share one list of columns.
            tx.exec(QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id) Values (?, ?, ?, ?)"),
                    {type, billId, line.rowId, line.procId});
        }
        // Money comes from `m` and terms from the line as refilled above. Followup_date is the
        // header's, so a line takes over the date the header has when the line is saved.
        tx.exec(QStringLiteral("Update Bills_b Set Proc_id = ?, Qty = ?, Unit_price = ?, Cur_Proc_Cost = ?, "
                               "Co_disc = ?, Pat_disc = ?, Duty_type = ?, Doctor_id = ?, Clinic_id = ?, "
                               "Followup_date = ?, Followup_done = Case When ? = 1 Then 1 Else Followup_done End, "
                               "Proc_Time = ?, Proc_Type = ?, Approval_id = ?, "
                               "Is_Excepted = ?, Discount = ?, Bear_Percent = ?, Bear_Amount = ?, Coverage = ?, "
                               "Day_Coverage = ?, Year_Coverage = ?, Chronic_Year_Coverage = ?, Max_Day_Bear = ?, "
                               "Tech_id = ?, VAT_Ratio = ?, VAT_B = ? Where (Bill_type = ?) And (Bill_id = ?) And "
                               "(Row_id = ?)"),
                {line.procId, m.qty, bound(m.unitPrice), bound(line.curProcCost), bound(m.coDisc), bound(m.patDisc),
                 line.dutyType, line.doctorId, line.clinicId, h.followupDate, followupDone, line.procTime, procType,
                 line.approvalId, line.isExcepted, bound(line.discount), bound(line.bearPercent),
                 bound(line.bearAmount), bound(line.coverage), bound(line.dayCoverage), bound(line.yearCoverage),
                 bound(line.chronicYearCoverage), bound(line.maxDayBear), line.techId, bound(m.vatRatio),
                 bound(m.vatB), type, billId, line.rowId});

        // The sessions of a periodic line, planned by the server from its
        // today; the line's counters from its stored sessions.
        if (periodic && !periodiclines::SaveSessions(tx, {type, billId, line.rowId}, m.qty,
                                                     {line.procId, h.doctorId, settings.today, nowTime()}))
            refuse(MoneyRefusal::QtyBelowCompleted);
    }
    WriteTransaction::checkpoint("SaveInvoice.lines");

    // The visit as one unit: its lines, headers and the patient's debit.
    const bool visitRebuilt = visit && !request.lines.isEmpty();
    if (visitRebuilt) {
        // An existing invoice is looked up under its stored date, which is part of the visit's
        // key. The rebuild posts the patient's debit itself, so the posting further down is
        // skipped; doing both would count the debit twice.
        if (companyvisit::Rebuild(tx,
                                  {h.custId, contractId, contractClassId, stored.exists ? stored.billDate : h.billDate},
                                  billId, visitDeletes, settings.vatBase, settings.roundingInsurance,
                                  {h.followupDate, h.dutyType, h.doctorId, h.clinicId, request.payTime, settings.today,
                                   nowTime()})
                .overflow)
            refuse(MoneyRefusal::BeyondBound);
    }

    // The header from the stored lines.
    const HeaderTotals totals = headerTotals(tx, settings, type, billId, h.typedDiscount, stored.patDisc,
                                             !request.lines.isEmpty());
    const Currency totalCost = totals.totalCost, coDisc = totals.coDisc, patDisc = totals.patDisc, vat = totals.vat;
    requireBound(totalCost);
    // The net after this save; stored.net() is the net before it, and the ledger needs both.
    const Currency newNet = InvoicePatientDebit(totalCost, coDisc, patDisc);

    // The net moves from the stored patient and month to the new ones.
    Ledgers ledgers(tx.connection());
    // Example with a new net of 250: a new invoice posts 250. With an old net of 300, the same
    // patient gets -50, and a change of patient posts -300 to the old one and 250 to the new one.
    // In these cases the month is that of the invoice's own date.
    const int billDate = stored.exists ? stored.billDate : h.billDate;
    if (visitRebuilt)
        ; // posted with the visit
    else if (!stored.exists)
        ledgers.PostCustInTransaction(h.custId, billDate, newNet, {});
    else if (stored.custId == h.custId)
        ledgers.PostCustInTransaction(h.custId, billDate, newNet - stored.net(), {});
    else {
        ledgers.PostCustInTransaction(stored.custId, billDate, -stored.net(), {});
        ledgers.PostCustInTransaction(h.custId, billDate, newNet, {});
    }
    WriteTransaction::checkpoint("SaveInvoice.posted");

    // The first payment: a cash collecting voucher of the amount.
    Currency amount = stored.amount;
    // Starts from the stored receipt, so a save without a payment writes the same Receipt_id back
    // at the end.
    int receiptId = stored.receiptId;
    if (request.firstPayment < Currency())
        refuse(MoneyRefusal::IncorrectAmount);
    if (request.firstPayment > Currency()) {
        // An invoice takes its first payment here once. With a receipt or a voucher present, even
        // a deleted one, further money has to come through SaveVoucher.
        if (receiptId > 0 || voucherCount(tx, type, billId) > 0)
            refuse(MoneyRefusal::PaymentTaken);
        // The due comes from the new net, so a payment entered together with lines or a discount
        // is measured against the amount they lead to.
        if (!billing::FirstPaymentFits(request.firstPayment, billing::InvoiceDue(newNet, amount)))
            refuse(MoneyRefusal::AmountTooHigh);
        if (!finance::IsValidIntDate(request.payDate))
            refuse(MoneyRefusal::IncorrectDate);
        requireTimeOfDay(request.payTime);
        receiptId = nextNumber(tx, QStringLiteral("Vouchers"), QStringLiteral("Trans_id"),
                                  QStringLiteral("Trans_type = ?"), {int(finance::Collecting)});
        // Holds just what insertInvoiceVoucher reads: patient, doctor, clinic and duty type.
        // `stored` would not do, being empty for a new invoice and out of date for a changed one.
        StoredInvoice now;
        now.custId = h.custId;
        now.doctorId = h.doctorId;
        now.clinicId = h.clinicId;
        now.dutyType = h.dutyType;
        insertInvoiceVoucher(tx, finance::Collecting, receiptId, request.payDate, request.payTime, h.iAdjust, type,
                             billId, now, request.firstPayment, m_user.id);
        WriteTransaction::checkpoint("SaveInvoice.voucher");
        // Payment goes in as credits, the side collecting uses. post() moves the ledgers but not
        // the invoice, whose Amount travels in `amount` to the last update; calling addToAmount as
        // well would be overwritten by it.
        post(tx, finance::EffectOf(finance::Collecting, {}, request.firstPayment, finance::Cash), h.custId,
             request.payDate);
        const std::optional<Currency> paid = CheckedAdd(amount, request.firstPayment);
        if (!paid || !finance::WithinMoneyBound(*paid))
            refuse(MoneyRefusal::BeyondBound);
        amount = *paid;
        WriteTransaction::checkpoint("SaveInvoice.paid");
    }

    // A doctor or clinic change reaches the invoice's vouchers.
    const auto carry = [&](const char *column, int old, int now) {
        // An old value of 0 means there was no doctor or clinic to replace, so the vouchers are
        // left as they are.
        if (!stored.exists || old == 0 || old == now)
            return;
        const QString where = QStringLiteral(" Where (Bill_type = ?) And (Bill_id = ?)");
        // The count asks whether a voucher still carries the old value. If one does, the update
        // sets the new value on all vouchers of the invoice: when doctor 4 becomes 7, vouchers
        // with 4 and 9 both end with 7.
        if (tx.value(QStringLiteral("Select Count(*) From Vouchers") + where +
                         QStringLiteral(" And (%1 = ?)").arg(QLatin1String(column)),
                     {type, billId, old})
                .toLongLong() > 0)
            tx.exec(QStringLiteral("Update Vouchers Set %1 = ?").arg(QLatin1String(column)) + where,
                    {now, type, billId});
    };
    carry("Doctor_id", stored.doctorId, h.doctorId);
    carry("Clinic_id", stored.clinicId, h.clinicId);

    // The last write of the header's money, made after the payment so that Amount and Receipt_id
    // include it. Without a payment both get the values read at the start.
    tx.exec(QStringLiteral("Update Bills_a Set Total_Cost = ?, Co_disc = ?, Pat_disc = ?, VAT_B = ?, Amount = ?, "
                           "Receipt_id = ? Where (Bill_type = ?) And (Bill_id = ?)"),
            {bound(totalCost), bound(coDisc), bound(patDisc), bound(vat), bound(amount), receiptId, type, billId});

    answer.billId = billId;
    // Names the receipt when this save took a payment; an older receipt of the invoice is not
    // repeated.
    answer.receiptId = request.firstPayment > Currency() ? receiptId : 0;
    answer.totalCost = totalCost;
    answer.coDisc = coDisc;
    answer.patDisc = patDisc;
    answer.vat = vat;
    answer.amount = amount;
    // Counted after the first payment, so the voucher just written is included.
    answer.voucherCount = voucherCount(tx, type, billId);
}

// Applies the close rule to an invoice whose editor is being left. The invoice is kept, removed or
// voided, and money the rule gives back leaves as an outlay voucher. Ledger, lines and the rest of
// the visit are brought into step in the same transaction.
void MoneySaves::closeInvoice(WriteTransaction &tx, const InvoiceCloseRequest &request, InvoiceCloseAnswer &answer)
{
    const int type = request.billType;
    const StoredInvoice stored = readInvoice(tx, type, request.billId);
    // An invoice that is already gone leaves nothing to close, so this is answered as Kept, ahead
    // of the stamp and the rights.
    if (!stored.exists) {
        answer.action = InvoiceCloseAnswer::Kept;
        return;
    }
    if (!matches(stored, request.original))
        refuse(MoneyRefusal::RecordChanged);
    const QString screen = UserRights::InvoiceScreenKey(type, stored.isPeriodic);
    if (!UserRights::Allows(m_user, screen, QStringLiteral("Add")) &&
        !UserRights::Allows(m_user, screen, QStringLiteral("Edit")))
        refuse(MoneyRefusal::NoPermission);

    // A company visit's invoice holding only the complement line holds no service.
    const bool visit = type == billing::CompanyBill;
    // The complement line has no positive Proc_id. Counted as a line, it would make a company
    // invoice without a service look filled.
    const bool hasLines =
        tx.value(QStringLiteral("Select Count(*) From Bills_b Where (Bill_type = ?) And (Bill_id = ?)") +
                     (visit ? QStringLiteral(" And (Proc_id > 0)") : QString()),
                 {type, request.billId})
            .toLongLong() > 0;
    // A voided invoice with a higher number counts as a later one. The rule is told this because a
    // number removed from the middle of the series would leave a gap that nextNumber does not
    // fill.
    const bool isLast =
        !tx.value(QStringLiteral("Select 1 From Bills_a Where (Bill_type = ?) And (Bill_id > ?)"), {type, request.billId})
             .isValid();
    // CloseRule decides from facts read in this transaction, and the statements below carry its
    // decision out.
    const billing::CloseOutcome outcome =
        billing::CloseRule(true, hasLines, stored.deleted, stored.amount,
                           voucherCount(tx, type, request.billId) > 0, isLast);
    if (outcome.action == billing::CloseOutcome::Keep) {
        answer.action = InvoiceCloseAnswer::Kept;
        return;
    }
    // A periodic editor removes an empty invoice only with its Delete right.
    if (stored.isPeriodic && outcome.action == billing::CloseOutcome::Remove)
        requireRight(screen, QStringLiteral("Delete"));

    if (outcome.refund > Currency()) {
        // Checked here because the refund voucher and both ledger postings are dated with these
        // values.
        if (!finance::IsValidIntDate(request.transDate))
            refuse(MoneyRefusal::IncorrectDate);
        requireTimeOfDay(request.transTime);
        // Outlays have a series of their own, so the refund's number is unrelated to the receipt
        // of the payment it returns.
        answer.refundId = nextNumber(tx, QStringLiteral("Vouchers"), QStringLiteral("Trans_id"),
                                        QStringLiteral("Trans_type = ?"), {int(finance::Outlay)});
        insertInvoiceVoucher(tx, finance::Outlay, answer.refundId, request.transDate, request.transTime,
                             request.iAdjust, type, request.billId, stored, outcome.refund, m_user.id);
        WriteTransaction::checkpoint("CloseInvoice.refund");
        // The money returned leaves the patient's credits and the cash box.
        Ledgers ledgers(tx.connection());
        // A refund of 200 goes in as -200 on the patient's credits, which undoes the payment, and
        // as +200 on the cash ledger's credits, the side on which money leaves the box. If the
        // cash month cannot bear it, the voucher above is undone too.
        ledgers.PostCustInTransaction(stored.custId, request.transDate, {}, -outcome.refund);
        if (!ledgers.PostCashInTransaction(request.transDate, {}, outcome.refund))
            refuse(MoneyRefusal::CashBoxRefused);
        // The money has been returned, so the row must not go on showing it as paid; a voided
        // invoice keeps this row.
        tx.exec(QStringLiteral("Update Bills_a Set Amount = 0 Where (Bill_type = ?) And (Bill_id = ?)"),
                {type, request.billId});
        WriteTransaction::checkpoint("CloseInvoice.posted");
    }
    // A removed or voided invoice leaves the patient ledger as a rebuild
    // would see it: without its net.
    if (!stored.net().isZero())
        Ledgers(tx.connection()).PostCustInTransaction(stored.custId, stored.billDate, -stored.net(), {});
    if (visit) {
        // The complement line, which hasLines did not count, can still be here. Sessions and lines
        // both go, so that the rebuild below no longer finds them under this invoice.
        tx.exec(QStringLiteral("Delete From Bills_C Where (Bill_type = ?) And (Bill_id = ?)"), {type, request.billId});
        tx.exec(QStringLiteral("Delete From Bills_b Where (Bill_type = ?) And (Bill_id = ?)"), {type, request.billId});
    }
    if (outcome.action == billing::CloseOutcome::Remove) {
        // Removing the row frees its number, and nextNumber gives it out again if it was the
        // largest. A voided invoice keeps its row, and the number stays taken.
        tx.exec(QStringLiteral("Delete From Bills_a Where (Bill_type = ?) And (Bill_id = ?)"), {type, request.billId});
        answer.action = InvoiceCloseAnswer::Removed;
    } else {
        tx.exec(QStringLiteral("Update Bills_a Set Deleted = 1 Where (Bill_type = ?) And (Bill_id = ?)"),
                {type, request.billId});
        answer.action = InvoiceCloseAnswer::Voided;
    }
    WriteTransaction::checkpoint("CloseInvoice.closed");
    // The rest of the visit: a complement the closed invoice held goes to
    // the visit's last invoice with a service.
    if (visit) {
        const Settings settings = readSettings(tx);
        // Comes after the deletes above because it works on the rows the visit has left.
        if (companyvisit::Rebuild(tx, {stored.custId, stored.contractId, stored.contractClassId, stored.billDate}, 0,
                                  {}, settings.vatBase, settings.roundingInsurance,
                                  {stored.followupDate, stored.dutyType, stored.doctorId, stored.clinicId,
                                   request.transTime, settings.today, nowTime()})
                .overflow)
            refuse(MoneyRefusal::BeyondBound);
    }
}

// Saves a new voucher or changes an existing one. `v` is a working copy in which number and pay
// method are settled. An edit takes the old effect out of ledgers and invoice and puts the new one
// in, so a changed amount, date or pay method follows one path.
void MoneySaves::saveVoucher(WriteTransaction &tx, const VoucherSaveRequest &request, VoucherSaveAnswer &answer)
{
    finance::VoucherRecord v = request.voucher;
    if (!finance::IsVoucherKind(v.transType))
        refuse(MoneyRefusal::BadRequest, QStringLiteral("Unknown voucher kind %1").arg(v.transType));
    const bool patient = finance::IsPatientVoucher(v.transType);
    const QString screen = UserRights::VoucherScreenKey(v.transType);
    // The stamp marks an edit. A voucher without one is new, even when it brings a number of its
    // own.
    const bool edit = request.original.has_value();
    requireRight(screen, edit ? QStringLiteral("Edit") : QStringLiteral("Add"));
    QString why;
    if (const MoneyRefusal r = finance::CheckRequestValues(request, &why); r != MoneyRefusal::None)
        refuse(r, why);
    // The settled method replaces the one sent, so checks, ledger effect and stored row work with
    // the same value.
    const std::optional<int> payMethod = finance::PayMethodOfKind(v.transType, v.payMethod);
    if (!payMethod)
        refuse(MoneyRefusal::BadRequest, QStringLiteral("Unknown pay method %1").arg(v.payMethod));
    v.payMethod = *payMethod;
    if (!finance::IsValidIntDate(v.transDate))
        refuse(MoneyRefusal::IncorrectDate);
    requireTimeOfDay(v.transTime);

    // The stored voucher of an edit, and the invoice link.
    struct Link {
        // What the voucher belongs to. A new patient voucher takes patient, doctor, clinic and
        // duty type from its invoice, and an edit takes the link from the stored voucher. A new
        // voucher without a patient keeps the zeros.
        int billType = 0, billId = 0, dutyType = 0, doctorId = 0, clinicId = 0;
        qint64 custId = 0;
    } link;
    finance::VoucherEffect oldEffect;
    int oldDate = 0;
    if (edit) {
        const sql::SqlResult r = tx.exec(
            QStringLiteral("Select Trans_date, Cust_id, Debits, Credits, Pay_method, Deleted, Bill_type, Bill_id, "
                           "Duty_type, Doctor_id, Clinic_id, Remarks, Check_id, Check_date, Check_bank, Card_type "
                           "From Vouchers Where (Trans_type = ?) And (Trans_id = ?)"),
            {v.transType, v.transId});
        if (r.rows.isEmpty())
            refuse(MoneyRefusal::RecordChanged);
        const auto &s = r.rows.first();
        const finance::VoucherStamp &o = *request.original;
        // The stored row must still be what the screen read, as with invoices. Remarks, check and
        // card fields are compared when the stamp brings them.
        if (s.value(0).toInt() != o.transDate || money(s.value(1)).units() != o.custId ||
            money(s.value(2)) != o.debits || money(s.value(3)) != o.credits || s.value(4).toInt() != o.payMethod ||
            s.value(5).toBool() != o.deleted)
            refuse(MoneyRefusal::RecordChanged);
        if (o.fields && (s.value(11).toString() != o.fields->remarks || s.value(12).toString() != o.fields->checkId ||
                         s.value(13).toInt() != o.fields->checkDate || s.value(14).toString() != o.fields->checkBank ||
                         s.value(15).toInt() != o.fields->cardType))
            refuse(MoneyRefusal::RecordChanged);
        // The flag has just been found equal to the row's. A voucher deleted before the screen
        // read it ends here, and one deleted afterwards has ended above with RecordChanged.
        if (o.deleted)
            refuse(MoneyRefusal::RecordDeleted);
        oldDate = o.transDate;
        // Built from the old pay method, so the reversal goes where the first posting went. A cash
        // voucher of 100 changed to another method must give back its 100 in the cash ledger,
        // although the new effect may not touch it.
        oldEffect = finance::EffectOf(v.transType, o.debits, o.credits, o.payMethod);
        link = {s.value(6).toInt(), s.value(7).toInt(), s.value(8).toInt(), s.value(9).toInt(), s.value(10).toInt(),
                o.custId};
    } else {
        if (v.transId > 0) {
            // Numbers are unique within a voucher kind, so a collecting 15 and an outlay 15 can
            // stand side by side. A deleted voucher keeps its number taken.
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
        const StoredInvoice bill = readInvoice(tx, link.billType, link.billId);
        // In an edit the invoice's Amount still contains this voucher, as nothing has been
        // reversed yet. With 300 paid, 100 of it by this voucher, the due is reckoned with 200
        // paid. A new voucher has an empty old effect and changes nothing here.
        const Currency paidWithout = bill.amount - oldEffect.billAmount;
        limits.invoiceDue = billing::InvoiceDue(bill.net(), paidWithout);
        // The same figure seen from the other side: a due of -50 is an overpayment of 50.
        limits.invoiceOverpaid = -limits.invoiceDue;
    }
    if (v.transType == finance::Draw) {
        Ledgers ledgers(tx.connection());
        const Currency cash = ledgers.CashAmountDate(v.transDate, v.iAdjust);
        // This query reports a database failure through error() and does not throw, so it has to
        // be looked at here; otherwise the failure would pass for an amount of cash.
        if (!ledgers.error().isEmpty())
            WriteTransaction::fail(ledgers.error());
        // The cash read still includes the draw being edited, so its old date and amount are
        // handed over along with the new ones.
        limits.cashOfDate = finance::DrawCashLimit(cash, edit, oldDate, edit ? request.original->debits : Currency(),
                                                   v.transDate, v.debits);
    }
    const MoneyRefusal refusal = finance::CheckVoucher(
        {v.transType, v.debits, v.credits, v.payMethod, v.checkId, v.checkDate, v.checkBank}, limits);
    if (refusal != MoneyRefusal::None)
        refuse(refusal);

    // The old effect out, the row, the new effect in.
    if (edit) {
        // The reversal uses the old date and the posting after the update uses the new one: a
        // voucher of 100 moved from March to April leaves March's ledger month and enters April's.
        post(tx, finance::Negated(oldEffect), link.custId, oldDate);
        addToAmount(tx, link.billType, link.billId, -oldEffect.billAmount);
        WriteTransaction::checkpoint("SaveVoucher.reversed");
        // Patient, invoice, doctor and clinic are not in the list. An edit cannot move a voucher
        // to another invoice, and so `link` serves for the reversal and the new effect alike.
        tx.exec(QStringLiteral("Update Vouchers Set Trans_date = ?, Trans_time = ?, Debits = ?, Credits = ?, "
                               "Pay_method = ?, Check_id = ?, Check_date = ?, Check_bank = ?, Card_type = ?, "
                               "Remarks = ? Where (Trans_type = ?) And (Trans_id = ?)"),
                {v.transDate, v.transTime, bound(v.debits), bound(v.credits), v.payMethod, v.checkId, v.checkDate,
                 v.checkBank, v.cardType, v.remarks, v.transType, v.transId});
    } else {
        tx.exec(QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Duty_type, "
                               "Doctor_id, Clinic_id, Cust_id, Bill_type, Bill_id, Debits, Credits, Pay_method, "
                               "Check_id, Check_date, Check_bank, Card_type, Remarks, User_id, Deleted, iAdjust) "
                               "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                {v.transType, v.transId, v.transDate, v.transTime, link.dutyType, link.doctorId, link.clinicId,
                 key(link.custId), link.billType, link.billId, bound(v.debits), bound(v.credits), v.payMethod,
                 v.checkId, v.checkDate, v.checkBank, v.cardType, v.remarks, m_user.id, v.iAdjust});
    }
    WriteTransaction::checkpoint("SaveVoucher.written");
    const finance::VoucherEffect effect = finance::EffectOf(v.transType, v.debits, v.credits, v.payMethod);
    post(tx, effect, link.custId, v.transDate);
    addToAmount(tx, link.billType, link.billId, effect.billAmount);
    WriteTransaction::checkpoint("SaveVoucher.posted");

    answer.transId = v.transId;
    answer.custId = link.custId;
}

// ---------------------------------------------------------------- sessions

billing::SessionAnswer MoneySaves::CompleteSession(const billing::SessionRequest &request)
{
    return run<billing::SessionAnswer>(
        [&](WriteTransaction &tx, billing::SessionAnswer &answer) { completeSession(tx, request, answer); });
}

billing::SessionAnswer MoneySaves::RedateSession(const billing::SessionRequest &request)
{
    return run<billing::SessionAnswer>(
        [&](WriteTransaction &tx, billing::SessionAnswer &answer) {
            redateSession(tx, request);
            // A new date brings no figures to answer, so success is marked here; a refusal throws
            // past this line.
            answer.changed = true;
        });
}

billing::SessionAnswer MoneySaves::EndCourse(const billing::CourseEndRequest &request)
{
    return run<billing::SessionAnswer>(
        [&](WriteTransaction &tx, billing::SessionAnswer &answer) { endCourse(tx, request, answer); });
}

namespace {

// Names the right to ask for and is also compared with the screen key that a request to complete a
// session brings.
const QString followUpKey = QStringLiteral("FollowUp_PeriodicProcs");

// The stored line of a periodic invoice, with its counters.
struct StoredPeriodicLine {
    bool exists = false;
    LineMoney money;
    int procId = 0;
    bool isCompleted = false;
};

// A missing line comes back with exists = false, and the callers refuse it with RecordChanged.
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
    // VAT_Ratio is selected before VAT_B here, in the order LineMoney takes them; storedLines
    // selects the two the other way round.
    l.money = {v.value(0).toInt(), money(v.value(1)), money(v.value(2)), money(v.value(3)), money(v.value(4)),
               money(v.value(5))};
    l.procId = v.value(6).toInt();
    l.isCompleted = v.value(7).toBool();
    return l;
}

int completedSessions(WriteTransaction &tx, int billType, int billId, int procRowId)
{
    // Counted from the session rows instead of read from Completed_Num, so that the counter can be
    // set right from them. Status 0 is a planned session, 2 one that was given, and endCourse sets
    // 1 on those it closes.
    return int(tx.value(QStringLiteral("Select Count(*) From Bills_C Where (Bill_type = ?) And (Bill_id = ?) And "
                                       "(Proc_Row_id = ?) And (Status = 2)"),
                        {billType, billId, procRowId})
                   .toLongLong());
}

} // namespace

// Marks one planned session as given and brings the line's counters into step. No money moves: the
// header figures in the answer are those read at the start.
void MoneySaves::completeSession(WriteTransaction &tx, const billing::SessionRequest &request,
                                 billing::SessionAnswer &answer)
{
    const int type = request.billType;
    const StoredInvoice invoice = readInvoice(tx, type, request.billId);
    if (!invoice.exists || !invoice.isPeriodic)
        refuse(MoneyRefusal::RecordChanged);
    const QString editor = UserRights::InvoiceScreenKey(type, true);
    // The request names the screen it comes from, and that screen's Edit right is the one asked
    // for. The follow-up screen and the invoice's own periodic editor are accepted, and another
    // key is refused.
    if (request.screenKey == followUpKey)
        requireRight(followUpKey, QStringLiteral("Edit"));
    else if (request.screenKey == editor)
        requireRight(editor, QStringLiteral("Edit"));
    else
        refuse(MoneyRefusal::NoPermission);
    if (!finance::IsValidIntDate(request.date))
        refuse(MoneyRefusal::IncorrectDate);
    requireTimeOfDay(request.time);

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
                {request.date, request.time, type, request.billId, request.procRowId, request.rowId});
    if (done.rowsAffected != 1)
        refuse(MoneyRefusal::RecordChanged);
    WriteTransaction::checkpoint("CompleteSession.completed");

    // Counted after the update, so the session just given is included: with 4 given before on a
    // quantity of 10, RecountSessions gets 5 and 10.
    const billing::SessionRecount count =
        billing::RecountSessions(completedSessions(tx, type, request.billId, request.procRowId), line.money.qty);
    tx.exec(QStringLiteral("Update Bills_b Set Completed_Num = ?, IsCompleted = ? Where (Bill_type = ?) And "
                           "(Bill_id = ?) And (Row_id = ?)"),
            {count.completedNum, count.isCompleted, type, request.billId, request.procRowId});
    // Stays unset on the early return for a completed line, which is how the caller tells that
    // nothing was done.
    answer.changed = true;
    answer.completedNum = count.completedNum;
    answer.isCompleted = count.isCompleted;
    answer.qty = line.money.qty;
    answer.patDisc = line.money.patDisc;
    answer.totalCost = invoice.totalCost;
    answer.headerPatDisc = invoice.patDisc;
}

void MoneySaves::redateSession(WriteTransaction &tx, const billing::SessionRequest &request)
{
    const int type = request.billType;
    const StoredInvoice invoice = readInvoice(tx, type, request.billId);
    if (!invoice.exists || !invoice.isPeriodic)
        refuse(MoneyRefusal::RecordChanged);
    requireRight(UserRights::InvoiceScreenKey(type, true), QStringLiteral("Edit"));
    if (invoice.deleted)
        refuse(MoneyRefusal::RecordDeleted);
    if (!finance::IsRealIntDate(request.date))
        refuse(MoneyRefusal::IncorrectDate);
    // Bill_date is the planned day of a session, while the day it was given goes into Date_Act.
    // The condition on Status leaves sessions that were given or closed at their dates.
    const sql::SqlResult moved =
        tx.exec(QStringLiteral("Update Bills_C Set Bill_date = ? Where (Bill_type = ?) And (Bill_id = ?) And "
                               "(Proc_Row_id = ?) And (Row_id = ?) And (Status = 0)"),
                {request.date, type, request.billId, request.procRowId, request.rowId});
    if (moved.rowsAffected != 1)
        refuse(MoneyRefusal::RecordChanged);
}

// Ends a cash course before its last session: open sessions are closed, the line is priced for
// what was given, and header and ledger follow. For 10 sessions with 4 given, EndOfCourse gets the
// line and the count 4, and its result becomes the line's new quantity, discount and VAT.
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
    // The quantity serves as the stamp: the user saw a course of that many sessions, and another
    // number means the line has been changed since.
    if (!line.exists || line.money.qty != request.qty)
        refuse(MoneyRefusal::RecordChanged);
    // Filled before the early returns, so a course with nothing left to end is answered with its
    // present figures and `changed` unset.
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
    // No customer row, a NULL and 0 are all taken as having no class, and classPercent then keeps
    // its default.
    terms.patientHasClass = classId.isValid() && !classId.isNull() && classId.toInt() != 0;
    if (terms.patientHasClass)
        terms.classPercent = money(tx.value(QStringLiteral("Select Pat_disc From Classes_cost Where (Class_id = ?) And "
                                                           "(Proc_id = ?)"),
                                            {classId.toInt(), line.procId}));
    const std::optional<LineMoney> after = billing::EndOfCourse(line.money, completed, terms);
    // Nothing has been written up to here, so the answer goes back with the figures filled in
    // above.
    if (!after)
        return;

    // Sessions that were given keep Status 2. The others get 1 and so no longer meet the Status =
    // 0 that completing or redating a session requires.
    tx.exec(QStringLiteral("Update Bills_C Set Status = 1 Where (Bill_type = ?) And (Bill_id = ?) And "
                           "(Proc_Row_id = ?) And (Status <> 2)"),
            {type, request.billId, request.rowId});
    WriteTransaction::checkpoint("EndCourse.sessions");
    // IsCompleted is set outright, since the line now ends with the sessions it has. A later
    // completeSession finds the flag and returns unchanged.
    tx.exec(QStringLiteral("Update Bills_b Set Qty = ?, Completed_Num = ?, Pat_disc = ?, VAT_B = ?, IsCompleted = 1 "
                           "Where (Bill_type = ?) And (Bill_id = ?) And (Row_id = ?)"),
            {after->qty, completed, bound(after->patDisc), bound(after->vatB), type, request.billId, request.rowId});
    WriteTransaction::checkpoint("EndCourse.line");
    // Has to follow the line update, because the header is totalled from the stored lines.
    answer.ledgerDelta = recomputeHeader(tx, type, request.billId, answer);
    answer.changed = true;
    answer.qty = after->qty;
    answer.patDisc = after->patDisc;
    answer.isCompleted = true;
}

// Totals the header again after a line has changed and returns what was posted to the patient's
// ledger. No discount is typed here, so the header's discount is settled from the stored one and
// the lines, with the lines marked as changed.
Currency MoneySaves::recomputeHeader(WriteTransaction &tx, int billType, int billId, billing::SessionAnswer &answer)
{
    const StoredInvoice stored = readInvoice(tx, billType, billId);
    const HeaderTotals t = headerTotals(tx, readSettings(tx), billType, billId, std::nullopt, stored.patDisc, true);
    tx.exec(QStringLiteral("Update Bills_a Set Total_Cost = ?, Co_disc = ?, Pat_disc = ?, VAT_B = ? Where "
                           "(Bill_type = ?) And (Bill_id = ?)"),
            {bound(t.totalCost), bound(t.coDisc), bound(t.patDisc), bound(t.vat), billType, billId});
    // `stored` was read before the update, so its net is the old one. From 1000 to 600 gives -400,
    // posted as a negative debit in the invoice's own month.
    const Currency delta = InvoicePatientDebit(t.totalCost, t.coDisc, t.patDisc) - stored.net();
    // A voided invoice's net has left the ledger already.
    if (!stored.deleted && !delta.isZero())
        Ledgers(tx.connection()).PostCustInTransaction(stored.custId, stored.billDate, delta, {});
    WriteTransaction::checkpoint("EndCourse.posted");
    answer.totalCost = t.totalCost;
    answer.vat = t.vat;
    answer.headerPatDisc = t.patDisc;
    // Reports the amount posted: zero for a voided invoice, although its header figures have been
    // rewritten.
    return stored.deleted ? Currency() : delta;
}
