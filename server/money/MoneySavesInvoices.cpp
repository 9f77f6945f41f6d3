// The invoice saves: an invoice with its lines, ledger postings and first
// payment; the close rule of an invoice left without lines; the front desk's
// void. Each runs inside MoneySaves' transaction frame (MoneySaves.cpp); a
// company invoice's lines are priced and its visit rebuilt by
// MoneySavesVisit. Every statement binds its values.
#include "server/money/MoneySaves.h"

#include "domain/billing/InvoiceTotals.h"
#include "domain/billing/LinePricing.h"
#include "domain/dates/RealDays.h"
#include "domain/finance/MoneyBounds.h"
#include "domain/finance/VoucherRules.h"
#include "platform/base/CheckedMoney.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/Ledgers.h"
#include "server/money/MoneyBinding.h"
#include "server/money/MoneySavesSteps.h"
#include "server/money/MoneySavesVisit.h"
#include "server/money/PeriodicLines.h"
#include "server/security/UserRights.h"
#include "server/core/WriteTransaction.h"

#include <QSet>
#include <algorithm>

using billing::InvoiceCloseAnswer;
using billing::InvoiceCloseRequest;
using billing::InvoiceSaveAnswer;
using billing::InvoiceSaveRequest;
using billing::LineChange;
using billing::LineMoney;
using finance::MoneyRefusal;
using moneybinding::bound;
using moneybinding::key;
using moneybinding::money;
using namespace moneysaves;

namespace {

// What the stored rows hold of a service, nullopt when Proc_b has none.
std::optional<billing::ServiceFacts> readService(WriteTransaction &tx, int procId)
{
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
struct PatientPricing
{
    int classId = 0;
    bool citizen = false;
};

PatientPricing readPatientPricing(WriteTransaction &tx, qint64 custId)
{
    const sql::SqlResult r = tx.exec(QStringLiteral("Select Class_id, National_id From Customers Where Cust_id = ?"),
                                     {QVariant::fromValue(Currency::fromUnits(custId))});
    if (r.rows.isEmpty())
        return {};
    return {r.rows.first().value(0).toInt(), r.rows.first().value(1).toInt() == 1};
}

// A cash line's price from the stored service and the patient's class:
// InvalidProcId for no such service.
PricedLine priceCashLine(WriteTransaction &tx, const PatientPricing &patient, const billing::LineChoice &choice,
                         const billing::PricingSettings &pricing, bool periodic, Currency storedVat, int procId)
{
    if (procId < 1)
        refuse(MoneyRefusal::InvalidProcId);
    const std::optional<billing::ServiceFacts> service = readService(tx, procId);
    if (!service)
        refuse(MoneyRefusal::InvalidProcId);
    billing::CashPatientFacts facts{patient.classId != 0, {}, patient.citizen};
    if (facts.hasClass)
        facts.classPercent =
            tx.money(QStringLiteral("Select Pat_disc From Classes_cost Where (Class_id = ?) And (Proc_id = ?)"),
                     {patient.classId, procId});
    return {billing::PriceCashLine(*service, facts, choice, pricing, periodic, storedVat), service->groupId};
}

// The line without the money and terms a request may send: what the save
// stores of them is its own.
billing::InvoiceLine withoutMoney(const billing::InvoiceLine &sent)
{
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
    CheckedMoneySum line;
    line.addTimes(m.unitPrice, m.qty).addTimes(m.vatB, m.qty);
    if (!line.value() || !finance::WithinMoneyBound(*line.value()))
        refuse(MoneyRefusal::BeyondBound);
}

} // namespace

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
        tx.value(QStringLiteral("Select Claim_id From Bills_a Where (Bill_type = ?) And (Bill_id = ?)"),
                 {type, request.billId})
            .toLongLong();
    if (claim > 0)
        refuse(MoneyRefusal::InvoiceClaimed);
    if (type == billing::CashBill)
        requireRight(QStringLiteral("117"), QStringLiteral("Delete"));
    else if (type == billing::CompanyBill)
        requireRight(QStringLiteral("122"), QStringLiteral("Delete"));
    const sql::SqlResult changed =
        tx.exec(QStringLiteral("Update Bills_a Set Deleted = 1 Where (Bill_type = ?) And (Bill_id = ?) And "
                               "(Deleted = 0) And (Amount = 0) And (IsNull(Claim_id, 0) = 0)"),
                {type, request.billId});
    if (changed.rowsAffected != 1)
        refuse(MoneyRefusal::AlreadyDeleted);
    WriteTransaction::checkpoint("VoidInvoice.voided");
    if (!stored.net().isZero())
        Ledgers(tx.connection()).PostCustInTransaction(stored.custId, stored.billDate, -stored.net(), {});
    WriteTransaction::checkpoint("VoidInvoice.posted");
    // The rest of a company visit is written again as the close rule does:
    // its shares, its complement and the patient's debit without this invoice.
    if (type == billing::CompanyBill) {
        const Settings settings = readSettings(tx);
        rebuildVisit(tx, settings,
                     {stored.custId, stored.contractId, stored.contractClassId, stored.billDate, stored.iAdjust}, 0, {},
                     {stored.followupDate, stored.dutyType, stored.doctorId, stored.clinicId, nowTime(), settings.today,
                      nowTime(), settings.adjust});
    }
}

// One invoice save, step by step: the request's own checks, the stored
// invoice, the rights, the header's checks, the number and header row, the
// line changes, the visit, the totals and the net's posting, the first
// payment, the vouchers' doctor and clinic, and the answer. Each step reads
// what the steps before it decided.
class MoneySaves::InvoiceSave
{
public:
    InvoiceSave(MoneySaves &saves, WriteTransaction &tx, const InvoiceSaveRequest &request, InvoiceSaveAnswer &answer)
        : m_saves(saves), tx(tx), request(request), answer(answer), h(request.header), type(h.billType),
          company(type == billing::CompanyBill), visit(company)
    {}

    void run()
    {
        checkRequest();
        readStoredInvoice();
        checkRights();
        checkHeader();
        writeHeader();
        WriteTransaction::checkpoint("SaveInvoice.header");
        changeLines();
        WriteTransaction::checkpoint("SaveInvoice.lines");
        markBooking();
        rebuildVisitOfLines();
        totalHeader();
        postNet();
        WriteTransaction::checkpoint("SaveInvoice.posted");
        takeFirstPayment();
        postNetLeft();
        carryDoctorAndClinic();
        writeTotalsAndAnswer();
    }

private:
    void checkRequest();
    void readStoredInvoice();
    void checkRights();
    void checkHeader();
    void writeHeader();
    void markBooking();
    void requireNumberFree(int id);
    void changeLines();
    Currency checkStoredLine(const LineChange &change);
    void deleteLine(const LineChange &change);
    void writeLine(const LineChange &change);
    PricedLine priceLine(billing::InvoiceLine &line, const billing::LineChoice &choice, Currency storedVat);
    void rebuildVisitOfLines();
    void totalHeader();
    void postNet();
    void takeFirstPayment();
    void postNetLeft();
    void carryToVouchers(const char *column, int old, int now);
    void carryDoctorAndClinic();
    void writeTotalsAndAnswer();

    // The invoice's date and the adjustment it is read with (its visit's,
    // and its sessions').
    int visitDate() const { return stored.exists ? stored.billDate : h.billDate; }
    int visitAdjust() const { return stored.exists ? stored.iAdjust : h.iAdjust; }

    MoneySaves &m_saves;
    WriteTransaction &tx;
    const InvoiceSaveRequest &request;
    InvoiceSaveAnswer &answer;
    billing::InvoiceHeader h;
    const int type;
    const bool company;
    // A company visit (its periodic invoices too) is saved as one unit: its
    // lines are entered and deleted, never changed, and every line change
    // rewrites the visit's lines and headers.
    const bool visit;
    StoredInvoice stored; // the stored invoice, when the request saves one
    bool periodic = false;
    int contractId = 0, contractClassId = 0;
    Settings settings;
    int billId = 0;
    PatientPricing patient;
    QSet<QPair<int, int>> visitDeletes; // lines the visit's rebuild deletes
    bool visitRebuilt = false;
    HeaderTotals totals;
    Currency newNet;
    Currency amount;
    int receiptId = 0;
    // The net's posting to the invoice's patient, made together with the
    // first payment's when both fall in the same month of the patient's
    // ledger (the ledger read and its month and totals written once), else
    // on its own after it.
    struct NetPosting
    {
        qint64 custId = 0;
        int date = 0;
        Currency debits;
    };
    std::optional<NetPosting> netLeft;
    // The invoice's vouchers, when this save knows their count.
    std::optional<int> vouchers;
};

void MoneySaves::InvoiceSave::checkRequest()
{
    if (type != billing::CashBill && !company)
        refuse(MoneyRefusal::BadRequest, QStringLiteral("Unknown bill type %1").arg(type));
    QString why;
    if (const MoneyRefusal r = billing::CheckRequestSize(request, &why); r != MoneyRefusal::None)
        refuse(r, why);
    if (const MoneyRefusal r = billing::CheckRequestValues(request, &why); r != MoneyRefusal::None)
        refuse(r, why);
}

// The stored invoice and the stamp the screen read of it.
void MoneySaves::InvoiceSave::readStoredInvoice()
{
    if (h.billId > 0) {
        stored = readInvoice(tx, type, h.billId);
        if (!stored.exists || !request.original || !matches(stored, *request.original))
            refuse(MoneyRefusal::RecordChanged);
        if (stored.deleted)
            refuse(MoneyRefusal::RecordDeleted);
    }
    periodic = stored.exists ? stored.isPeriodic : h.isPeriodic;
    contractId = stored.exists ? stored.contractId : h.contractId;
    contractClassId = stored.exists ? stored.contractClassId : h.contractClassId;
    if (visit && stored.exists && h.custId != stored.custId)
        refuse(MoneyRefusal::BadRequest, QStringLiteral("The patient of a company invoice cannot be changed."));
}

// Rights of the invoice's screen.
void MoneySaves::InvoiceSave::checkRights()
{
    const QString screen = UserRights::InvoiceScreenKey(type, periodic);
    if (!stored.exists) {
        m_saves.requireRight(screen, QStringLiteral("Add"));
    } else {
        if (!UserRights::Allows(m_saves.m_user, screen, QStringLiteral("Add"))
            && !UserRights::Allows(m_saves.m_user, screen, QStringLiteral("Edit")))
            refuse(MoneyRefusal::NoPermission);
        const bool renumbered = h.newBillId > 0 && h.newBillId != h.billId;
        const bool headerChanged =
            renumbered || h.custId != stored.custId || h.doctorId != stored.doctorId || h.clinicId != stored.clinicId
            || h.dutyType != stored.dutyType || h.followupDate != stored.followupDate
            || h.approvalId != stored.approvalId || h.claimType != stored.claimType
            || (h.typedDiscount && *h.typedDiscount != stored.patDisc) || request.firstPayment > Currency();
        if (headerChanged)
            m_saves.requireRight(screen, QStringLiteral("Edit"));
    }
    // An invoice made from a reservation: a new cash invoice, by a user who
    // may also change the reservation.
    if (request.booking) {
        if (type != billing::CashBill || periodic)
            refuse(MoneyRefusal::BadRequest, QStringLiteral("Only a cash invoice is made from a reservation."));
        m_saves.requireRight(QStringLiteral("Reservations_Day"), QStringLiteral("Edit"));
    }
    // The periodic editors take lines with their Edit right.
    const QString lineRight = periodic ? QStringLiteral("Edit") : QStringLiteral("Add");
    for (const LineChange &c : request.lines)
        m_saves.requireRight(screen, c.kind == LineChange::Delete ? QStringLiteral("Delete") : lineRight);
}

// The header's own checks; a new invoice's date and time.
void MoneySaves::InvoiceSave::checkHeader()
{
    if (h.doctorId < 1)
        refuse(company ? MoneyRefusal::InvalidDoctorName : MoneyRefusal::InvalidDoctorId);
    if (h.clinicId < 1)
        refuse(company ? MoneyRefusal::InvalidClinicName : MoneyRefusal::InvalidClinicId);
    if (h.custId < 1
        || !tx.value(QStringLiteral("Select 1 From Customers Where Cust_id = ?"), {key(h.custId)}).isValid())
        refuse(MoneyRefusal::RecordChanged);
    settings = m_saves.readSettings(tx);
    if (!stored.exists) {
        // A new invoice is dated the server's today unless the settings let
        // dates be typed; a company invoice only on a day its contract covers.
        const WhenWritten when = whenWritten(settings, h.billDate, h.billTime, h.iAdjust);
        h.billDate = when.date;
        h.billTime = when.time;
        h.iAdjust = when.adjust;
    }
    const bool addsLines = std::any_of(request.lines.begin(), request.lines.end(),
                                       [](const LineChange &c) { return c.kind == LineChange::Insert; });
    if (company && (!stored.exists || addsLines))
        requireContractInForce(tx, contractId, visitDate(), visitAdjust());
    if (company && !stored.exists)
        requireDayUnclaimed(tx, contractId, h.billDate, h.iAdjust);
    if (h.followupDate != 0 && !finance::IsValidIntDate(h.followupDate))
        refuse(MoneyRefusal::IncorrectDate);
}

// A number the request chose must be free among its type's invoices.
void MoneySaves::InvoiceSave::requireNumberFree(int id)
{
    if (tx.value(QStringLiteral("Select 1 From Bills_a Where (Bill_type = ?) And (Bill_id = ?)"), {type, id}).isValid())
        refuse(company ? MoneyRefusal::DuplicatedInvoiceNo : MoneyRefusal::BillIdExists);
}

// The number, and the header row: a new invoice inserted, a stored one
// renumbered with its rows and its header's fields written.
void MoneySaves::InvoiceSave::writeHeader()
{
    billId = h.billId;
    if (!stored.exists) {
        if (h.newBillId > 0) {
            requireNumberFree(h.newBillId);
            billId = h.newBillId;
        } else {
            billId = nextNumber(tx, QStringLiteral("Bills_a"), QStringLiteral("Bill_id"),
                                QStringLiteral("Bill_type = ?"), {type});
        }
        tx.exec(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Duty_type, Doctor_id, "
                               "Clinic_id, Cust_id, Contract_id, Contract_class_id, Approval_id, Claim_id, "
                               "Total_Cost, Co_disc, Pat_disc, Amount, Followup_date, Receipt_id, User_id, Deleted, "
                               "iAdjust, IsPeriodic, Claim_Type, VAT_B) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, "
                               "0, 0, 0, 0, ?, 0, ?, 0, ?, ?, ?, 0)"),
                {type, billId, h.billDate, h.billTime, h.dutyType, h.doctorId, h.clinicId, key(h.custId), h.contractId,
                 h.contractClassId, h.approvalId, h.followupDate, m_saves.m_user.id, h.iAdjust, h.isPeriodic,
                 h.claimType});
        return;
    }
    if (h.newBillId > 0 && h.newBillId != h.billId) {
        requireNumberFree(h.newBillId);
        billId = h.newBillId;
        const QVariantList keys{billId, type, h.billId};
        tx.exec(QStringLiteral("Update Bills_a Set Bill_id = ? Where (Bill_type = ?) And (Bill_id = ?)"), keys);
        tx.exec(QStringLiteral("Update Bills_b Set Bill_id = ? Where (Bill_type = ?) And (Bill_id = ?)"), keys);
        tx.exec(QStringLiteral("Update Bills_C Set Bill_id = ? Where (Bill_type = ?) And (Bill_id = ?)"), keys);
        tx.exec(QStringLiteral("Update Vouchers Set Bill_id = ? Where (Bill_type = ?) And (Bill_id = ?)"), keys);
        tx.exec(QStringLiteral("Update Wait_List Set Bill_id = ? Where (Bill_type = ?) And (Bill_id = ?)"), keys);
    }
    tx.exec(
        QStringLiteral("Update Bills_a Set Duty_type = ?, Doctor_id = ?, Clinic_id = ?, Cust_id = ?, "
                       "Approval_id = ?, Followup_date = ?, Claim_Type = ? Where (Bill_type = ?) And "
                       "(Bill_id = ?)"),
        {h.dutyType, h.doctorId, h.clinicId, key(h.custId), h.approvalId, h.followupDate, h.claimType, type, billId});
}

// The reservation the invoice is made from is marked invoiced by the save
// that gives the invoice its first service, only while it is still reserved
// for this patient. A reservation another user moved, changed, deleted or
// turned into an invoice meanwhile is left as it is: the invoice is saved
// all the same and the answer says the reservation was left. An invoice left
// without a service (closed empty, it is removed) leaves the reservation as
// it was.
void MoneySaves::InvoiceSave::markBooking()
{
    if (!request.booking)
        return;
    if (!tx.value(QStringLiteral("Select 1 From Bills_b Where (Bill_type = ?) And (Bill_id = ?)"), {type, billId})
             .isValid())
        return;
    const billing::InvoiceBooking &b = *request.booking;
    const auto marked = tx.exec(QStringLiteral("Update Reservations Set Status_id = 2 Where Clinic_id = ? And "
                                               "Doctor_id = ? And Trans_date = ? And Trans_time = ? And Cust_id = ? "
                                               "And Status_id = 1"),
                                {b.clinicId, b.doctorId, b.transDate, b.transTime, key(h.custId)});
    answer.bookingMarked = marked.rowsAffected == 1;
    answer.bookingLeft = !answer.bookingMarked;
}

// The line changes, in order.
void MoneySaves::InvoiceSave::changeLines()
{
    patient = readPatientPricing(tx, h.custId);
    for (const LineChange &change : request.lines) {
        if (visit && change.kind == LineChange::Update)
            refuse(MoneyRefusal::CompanyLineFixed);
        if (change.kind == LineChange::Delete)
            deleteLine(change);
        else
            writeLine(change);
    }
}

// The stored line a change or delete names, still as the screen read it;
// answers the tax it keeps (what a line keeps with no tax base set).
Currency MoneySaves::InvoiceSave::checkStoredLine(const LineChange &change)
{
    const sql::SqlResult r =
        tx.exec(QStringLiteral("Select Proc_id, Qty, Unit_price, Co_disc, Pat_disc, VAT_B From Bills_b "
                               "Where (Bill_type = ?) And (Bill_id = ?) And (Row_id = ?)"),
                {type, billId, change.line.rowId});
    if (r.rows.isEmpty())
        refuse(MoneyRefusal::RecordChanged);
    const auto &v = r.rows.first();
    const billing::LineStamp &o = change.original;
    if (v.value(0).toInt() != o.procId || v.value(1).toInt() != o.qty || money(v.value(2)) != o.unitPrice
        || money(v.value(3)) != o.coDisc || money(v.value(4)) != o.patDisc || money(v.value(5)) != o.vatB)
        refuse(MoneyRefusal::RecordChanged);
    return money(v.value(5));
}

// A line deleted with its sessions; a visit's line by the visit's rebuild.
void MoneySaves::InvoiceSave::deleteLine(const LineChange &change)
{
    checkStoredLine(change);
    if (visit && days::RealDay(stored.billDate, stored.iAdjust) != settings.todayDay)
        refuse(MoneyRefusal::EarlierDayLine);
    const QVariantList lineKey{type, billId, change.line.rowId};
    if (tx.value(QStringLiteral("Select Count(*) From Bills_C Where (Bill_type = ?) And (Bill_id = ?) And "
                                "(Proc_Row_id = ?) And (Status = 2)"),
                 lineKey)
            .toLongLong()
        > 0)
        refuse(MoneyRefusal::CompletedSessions);
    if (visit) {
        visitDeletes.insert({billId, change.line.rowId});
        return;
    }
    tx.exec(QStringLiteral("Delete From Bills_C Where (Bill_type = ?) And (Bill_id = ?) And (Proc_Row_id = ?)"),
            lineKey);
    tx.exec(QStringLiteral("Delete From Bills_b Where (Bill_type = ?) And (Bill_id = ?) And (Row_id = ?)"), lineKey);
}

// A line's money from the stored rows; of the request only what the user
// chooses: the service, the quantity, a price where it is typed, a discount
// for a patient without a class. A cash line carries no contract terms and
// no cost of a contract; a company line those of its contract class.
PricedLine MoneySaves::InvoiceSave::priceLine(billing::InvoiceLine &line, const billing::LineChoice &choice,
                                              Currency storedVat)
{
    PricedLine priced = visit ? priceVisitLine(tx, {contractId, contractClassId, patient.citizen, periodic, storedVat},
                                               choice, settings.pricing, line)
                              : priceCashLine(tx, patient, choice, settings.pricing, periodic, storedVat, line.procId);
    // CheckLine sets a missing quantity and clears what the type has not.
    const MoneyRefusal lineRefusal = billing::CheckLine(type, line.procId, priced.money);
    if (lineRefusal != MoneyRefusal::None)
        refuse(lineRefusal);
    requireLineBound(priced.money);
    return priced;
}

// An inserted or changed line priced and written; a periodic line's sessions.
void MoneySaves::InvoiceSave::writeLine(const LineChange &change)
{
    const Currency storedVat = change.kind == LineChange::Insert ? Currency() : checkStoredLine(change);
    const billing::LineChoice choice{change.line.qty, change.line.unitPrice, change.line.useOfferCost,
                                     change.line.patDisc};
    billing::InvoiceLine line = withoutMoney(change.line);
    const PricedLine priced = priceLine(line, choice, storedVat);
    const LineMoney &m = priced.money;
    const int group = priced.groupId;
    const int procType = line.procId < 1 ? -1 : group == 1 ? 2 : 1;
    // A line that is not a consultation has no follow-up; a consultation
    // keeps its own flag (0 when new), so a follow-up already done stays done.
    const bool followupDone = group != 1;
    if (change.kind == LineChange::Insert) {
        line.rowId = nextNumber(tx, QStringLiteral("Bills_b"), QStringLiteral("Row_id"),
                                QStringLiteral("(Bill_type = ?) And (Bill_id = ?)"), {type, billId});
        if (line.rowId > billing::MaxLinesPerInvoice)
            refuse(MoneyRefusal::TooManyLines);
        answer.newRowIds.push_back(line.rowId);
    }
    // A new line is written whole in one statement: inserted and then
    // updated, each of the line table's indexes on a column the update sets
    // would be written twice.
    const QVariantList values{line.procId,
                              m.qty,
                              bound(m.unitPrice),
                              bound(line.curProcCost),
                              bound(m.coDisc),
                              bound(m.patDisc),
                              line.dutyType,
                              line.doctorId,
                              line.clinicId,
                              h.followupDate,
                              followupDone,
                              line.procTime,
                              procType,
                              line.approvalId,
                              line.isExcepted,
                              bound(line.discount),
                              bound(line.bearPercent),
                              bound(line.bearAmount),
                              bound(line.coverage),
                              bound(line.dayCoverage),
                              bound(line.yearCoverage),
                              bound(line.chronicYearCoverage),
                              bound(line.maxDayBear),
                              line.techId,
                              bound(m.vatRatio),
                              bound(m.vatB),
                              type,
                              billId,
                              line.rowId};
    if (change.kind == LineChange::Insert) {
        // A new line's follow-up is not done unless it is no consultation.
        tx.exec(QStringLiteral("Insert Into Bills_b (Proc_id, Qty, Unit_price, Cur_Proc_Cost, Co_disc, Pat_disc, "
                               "Duty_type, Doctor_id, Clinic_id, Followup_date, Followup_done, Proc_Time, Proc_Type, "
                               "Approval_id, Is_Excepted, Discount, Bear_Percent, Bear_Amount, Coverage, "
                               "Day_Coverage, Year_Coverage, Chronic_Year_Coverage, Max_Day_Bear, Tech_id, "
                               "VAT_Ratio, VAT_B, Bill_type, Bill_id, Row_id) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "Case When ? = 1 Then 1 Else 0 End, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?)"),
                values);
    } else {
        tx.exec(QStringLiteral("Update Bills_b Set Proc_id = ?, Qty = ?, Unit_price = ?, Cur_Proc_Cost = ?, "
                               "Co_disc = ?, Pat_disc = ?, Duty_type = ?, Doctor_id = ?, Clinic_id = ?, "
                               "Followup_date = ?, Followup_done = Case When ? = 1 Then 1 Else Followup_done End, "
                               "Proc_Time = ?, Proc_Type = ?, Approval_id = ?, "
                               "Is_Excepted = ?, Discount = ?, Bear_Percent = ?, Bear_Amount = ?, Coverage = ?, "
                               "Day_Coverage = ?, Year_Coverage = ?, Chronic_Year_Coverage = ?, Max_Day_Bear = ?, "
                               "Tech_id = ?, VAT_Ratio = ?, VAT_B = ? Where (Bill_type = ?) And (Bill_id = ?) And "
                               "(Row_id = ?)"),
                values);
    }

    // The sessions of a periodic line, planned by the server from its
    // today, written under the invoice's adjustment; the line's counters
    // from its stored sessions.
    const int sessionsFrom = billing::SessionDateUnder(settings.today, settings.adjust, visitAdjust());
    if (periodic
        && !periodiclines::SaveSessions(tx, {type, billId, line.rowId}, m.qty,
                                        {line.procId, h.doctorId, sessionsFrom, nowTime()}))
        refuse(MoneyRefusal::QtyBelowCompleted);
}

// The visit as one unit: its lines, headers and the patient's debit.
void MoneySaves::InvoiceSave::rebuildVisitOfLines()
{
    visitRebuilt = visit && !request.lines.isEmpty();
    if (!visitRebuilt)
        return;
    rebuildVisit(tx, settings, {h.custId, contractId, contractClassId, visitDate(), visitAdjust()}, billId,
                 visitDeletes,
                 {h.followupDate, h.dutyType, h.doctorId, h.clinicId, request.payTime, settings.today, nowTime(),
                  settings.adjust});
}

// The header from the stored lines.
void MoneySaves::InvoiceSave::totalHeader()
{
    totals = headerTotals(tx, settings, type, billId, h.typedDiscount, stored.patDisc, !request.lines.isEmpty());
    requireBound(totals.totalCost);
    newNet = InvoicePatientDebit(totals.totalCost, totals.coDisc, totals.patDisc);
}

// The net moves from the stored patient and month to the new ones.
void MoneySaves::InvoiceSave::postNet()
{
    Ledgers ledgers(tx.connection());
    const int billDate = visitDate();
    if (visitRebuilt)
        return; // posted with the visit
    if (!stored.exists)
        netLeft = NetPosting{h.custId, billDate, newNet};
    else if (stored.custId == h.custId)
        netLeft = NetPosting{h.custId, billDate, newNet - stored.net()};
    else {
        ledgers.PostCustInTransaction(stored.custId, billDate, -stored.net(), {});
        netLeft = NetPosting{h.custId, billDate, newNet};
    }
}

// The net's posting when the first payment did not take it.
void MoneySaves::InvoiceSave::postNetLeft()
{
    if (!netLeft)
        return;
    Ledgers(tx.connection()).PostCustInTransaction(netLeft->custId, netLeft->date, netLeft->debits, {});
    netLeft.reset();
}

// The first payment: a cash collecting voucher of the amount.
void MoneySaves::InvoiceSave::takeFirstPayment()
{
    amount = stored.amount;
    receiptId = stored.receiptId;
    if (request.firstPayment < Currency())
        refuse(MoneyRefusal::IncorrectAmount);
    if (request.firstPayment <= Currency())
        return;
    if (receiptId > 0 || voucherCount(tx, type, billId) > 0)
        refuse(MoneyRefusal::PaymentTaken);
    if (!billing::FirstPaymentFits(request.firstPayment, billing::InvoiceDue(newNet, amount)))
        refuse(MoneyRefusal::AmountTooHigh);
    // The receipt is dated the server's now unless the settings let it be typed.
    const WhenWritten paidOn = whenWritten(settings, request.payDate, request.payTime, h.iAdjust);
    receiptId = nextNumber(tx, QStringLiteral("Vouchers"), QStringLiteral("Trans_id"), QStringLiteral("Trans_type = ?"),
                           {int(finance::Collecting)});
    StoredInvoice now;
    now.custId = h.custId;
    now.doctorId = h.doctorId;
    now.clinicId = h.clinicId;
    now.dutyType = h.dutyType;
    insertInvoiceVoucher(tx, finance::Collecting, receiptId, paidOn.date, paidOn.time, paidOn.adjust, type, billId, now,
                         request.firstPayment, m_saves.m_user.id);
    vouchers = 1; // none before it
    WriteTransaction::checkpoint("SaveInvoice.voucher");
    finance::VoucherEffect effect = finance::EffectOf(finance::Collecting, {}, request.firstPayment, finance::Cash);
    if (netLeft && effect.touchesCust && netLeft->custId == h.custId
        && Ledgers::LedgerMonth(netLeft->date) == Ledgers::LedgerMonth(paidOn.date)) {
        // The month's movements and its carry into the later months are the
        // same posted together as one after the other.
        if (const std::optional<Currency> debits = CheckedAdd(effect.custDebits, netLeft->debits)) {
            effect.custDebits = *debits;
            netLeft.reset();
        }
    }
    post(tx, effect, h.custId, paidOn.date);
    const std::optional<Currency> paid = CheckedAdd(amount, request.firstPayment);
    if (!paid || !finance::WithinMoneyBound(*paid))
        refuse(MoneyRefusal::BeyondBound);
    amount = *paid;
    WriteTransaction::checkpoint("SaveInvoice.paid");
}

// A doctor or clinic change reaches the invoice's vouchers.
void MoneySaves::InvoiceSave::carryToVouchers(const char *column, int old, int now)
{
    if (!stored.exists || old == 0 || old == now)
        return;
    const QString where = QStringLiteral(" Where (Bill_type = ?) And (Bill_id = ?)");
    if (tx.value(QStringLiteral("Select Count(*) From Vouchers") + where
                     + QStringLiteral(" And (%1 = ?)").arg(QLatin1String(column)),
                 {type, billId, old})
            .toLongLong()
        > 0)
        tx.exec(QStringLiteral("Update Vouchers Set %1 = ?").arg(QLatin1String(column)) + where, {now, type, billId});
}

void MoneySaves::InvoiceSave::carryDoctorAndClinic()
{
    carryToVouchers("Doctor_id", stored.doctorId, h.doctorId);
    carryToVouchers("Clinic_id", stored.clinicId, h.clinicId);
}

// The header's totals and paid amount written, and the answer.
void MoneySaves::InvoiceSave::writeTotalsAndAnswer()
{
    tx.exec(QStringLiteral("Update Bills_a Set Total_Cost = ?, Co_disc = ?, Pat_disc = ?, VAT_B = ?, Amount = ?, "
                           "Receipt_id = ? Where (Bill_type = ?) And (Bill_id = ?)"),
            {bound(totals.totalCost), bound(totals.coDisc), bound(totals.patDisc), bound(totals.vat), bound(amount),
             receiptId, type, billId});
    answer.billId = billId;
    answer.receiptId = request.firstPayment > Currency() ? receiptId : 0;
    answer.totalCost = totals.totalCost;
    answer.coDisc = totals.coDisc;
    answer.patDisc = totals.patDisc;
    answer.vat = totals.vat;
    answer.amount = amount;
    answer.voucherCount = vouchers ? *vouchers : voucherCount(tx, type, billId);
}

void MoneySaves::saveInvoice(WriteTransaction &tx, const InvoiceSaveRequest &request, InvoiceSaveAnswer &answer)
{
    InvoiceSave(*this, tx, request, answer).run();
}

void MoneySaves::closeInvoice(WriteTransaction &tx, const InvoiceCloseRequest &request, InvoiceCloseAnswer &answer)
{
    const int type = request.billType;
    const StoredInvoice stored = readInvoice(tx, type, request.billId);
    if (!stored.exists) {
        answer.action = InvoiceCloseAnswer::Kept;
        return;
    }
    if (!matches(stored, request.original))
        refuse(MoneyRefusal::RecordChanged);
    const QString screen = UserRights::InvoiceScreenKey(type, stored.isPeriodic);
    if (!UserRights::Allows(m_user, screen, QStringLiteral("Add"))
        && !UserRights::Allows(m_user, screen, QStringLiteral("Edit")))
        refuse(MoneyRefusal::NoPermission);

    // A company visit's invoice holding only the complement line holds no service.
    const bool visit = type == billing::CompanyBill;
    const bool hasLines =
        tx.value(QStringLiteral("Select Count(*) From Bills_b Where (Bill_type = ?) And (Bill_id = ?)")
                     + (visit ? QStringLiteral(" And (Proc_id > 0)") : QString()),
                 {type, request.billId})
            .toLongLong()
        > 0;
    const bool isLast = !tx.value(QStringLiteral("Select 1 From Bills_a Where (Bill_type = ?) And (Bill_id > ?)"),
                                  {type, request.billId})
                             .isValid();
    const billing::CloseOutcome outcome = billing::CloseRule(true, hasLines, stored.deleted, stored.amount,
                                                             voucherCount(tx, type, request.billId) > 0, isLast);
    if (outcome.action == billing::CloseOutcome::Keep) {
        answer.action = InvoiceCloseAnswer::Kept;
        return;
    }
    // A periodic editor removes an empty invoice only with its Delete right.
    if (stored.isPeriodic && outcome.action == billing::CloseOutcome::Remove)
        requireRight(screen, QStringLiteral("Delete"));

    if (outcome.refund > Currency()) {
        // The refund is dated the server's now unless the settings let it be typed.
        const WhenWritten when = whenWritten(readSettings(tx), request.transDate, request.transTime, request.iAdjust);
        answer.refundId = nextNumber(tx, QStringLiteral("Vouchers"), QStringLiteral("Trans_id"),
                                     QStringLiteral("Trans_type = ?"), {int(finance::Outlay)});
        insertInvoiceVoucher(tx, finance::Outlay, answer.refundId, when.date, when.time, when.adjust, type,
                             request.billId, stored, outcome.refund, m_user.id);
        WriteTransaction::checkpoint("CloseInvoice.refund");
        // The refund posts what an outlay voucher posts (finance::EffectOf),
        // as the rebuild reads it back: the patient's debits and the cash
        // box's credits of its day.
        post(tx, finance::EffectOf(finance::Outlay, outcome.refund, {}, finance::Cash), stored.custId, when.date);
        tx.exec(QStringLiteral("Update Bills_a Set Amount = 0 Where (Bill_type = ?) And (Bill_id = ?)"),
                {type, request.billId});
        WriteTransaction::checkpoint("CloseInvoice.posted");
    }
    // A removed or voided invoice leaves the patient ledger as a rebuild
    // would see it: without its net.
    if (!stored.net().isZero())
        Ledgers(tx.connection()).PostCustInTransaction(stored.custId, stored.billDate, -stored.net(), {});
    if (visit) {
        tx.exec(QStringLiteral("Delete From Bills_C Where (Bill_type = ?) And (Bill_id = ?)"), {type, request.billId});
        tx.exec(QStringLiteral("Delete From Bills_b Where (Bill_type = ?) And (Bill_id = ?)"), {type, request.billId});
    }
    if (outcome.action == billing::CloseOutcome::Remove) {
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
        rebuildVisit(tx, settings,
                     {stored.custId, stored.contractId, stored.contractClassId, stored.billDate, stored.iAdjust}, 0, {},
                     {stored.followupDate, stored.dutyType, stored.doctorId, stored.clinicId, request.transTime,
                      settings.today, nowTime(), settings.adjust});
    }
}
