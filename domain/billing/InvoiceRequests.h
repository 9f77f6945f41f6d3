// What a screen asks the server to save or close on an invoice, and what the
// server answers: the inputs of TMoneyService.SaveInvoice and CloseInvoice.
// The structures travel as JSON objects (toJson/fromJson, money as exact
// decimal text); docs/money.md describes every field.
//
// A save carries the header as the screen wants it, the line changes in the
// order they were made, and an optional first payment. The server rereads
// the stored rows: the stamps (`original`) are what the screen read, and a
// row that differs from its stamp fails the save with RecordChanged.
#pragma once

#include "domain/billing/InvoiceLines.h"
#include "domain/finance/MoneyRefusal.h"
#include "platform/base/Currency.h"

#include <QJsonObject>
#include <QString>
#include <QVector>
#include <optional>

class JsonTree;

namespace billing {

// The header fields a screen sets. On a saved invoice Bill_date, Bill_time,
// Bill_type and User_id stay as stored.
struct InvoiceHeader
{
    int billType = 1; // 1 cash, 2 company
    int billId = 0; // the stored number; 0 for a new invoice
    int newBillId = 0; // a number typed by the user (new or renumbered); 0 for none
    int billDate = 0; // new invoices: today in the working calendar
    int billTime = 0;
    int dutyType = -1;
    int doctorId = 0;
    int clinicId = 0;
    qint64 custId = 0;
    int contractId = 0;
    int contractClassId = 0;
    QString approvalId;
    int followupDate = 0;
    int iAdjust = 0;
    bool isPeriodic = false;
    int claimType = 0;
    // A cash invoice's discount typed on the header; taken only while no
    // line carries a discount.
    std::optional<Currency> typedDiscount;
};

// The header fields a screen lets the user change besides the money, as the
// screen read them.
struct InvoiceFieldsStamp
{
    int dutyType = 0;
    QString approvalId;
    int followupDate = 0;
    int claimType = 0;
};

// What the screen read of a saved header; the save fails when the stored row
// differs in any of these (in `fields` too when it is given).
struct InvoiceStamp
{
    qint64 custId = 0;
    int doctorId = 0;
    int clinicId = 0;
    Currency totalCost, coDisc, patDisc, amount;
    int receiptId = 0;
    bool deleted = false;
    std::optional<InvoiceFieldsStamp> fields;
};

// One line (Bills_b) as the screen sets it. The server takes of it only
// what the user chooses (the service, the quantity, a price where the editor
// lets it be typed, a discount for a cash patient without a class, the offer
// choice, the technician, time, doctor, clinic, duty and approval of a
// company line) and prices the rest from the stored rows
// (billing::PriceCashLine, PriceCompanyLine); it sets Bill_type, Bill_id,
// Row_id of a new line, Followup_date and Followup_done (from the header and
// the service's group) and Proc_Type.
struct InvoiceLine
{
    int rowId = 0;
    int procId = 0;
    int qty = 1;
    Currency unitPrice;
    Currency curProcCost;
    Currency coDisc; // company lines: the company's share of the whole line
    Currency patDisc; // cash lines: the discount of the whole line
    Currency vatRatio;
    Currency vatB; // kept when no tax base is set
    int techId = 0;
    int procTime = 0;
    int dutyType = 0; // company lines
    int doctorId = 0;
    int clinicId = 0;
    QString approvalId;
    // The user chose the service's offer price in the service picker (a
    // cash line whose price is not typed).
    bool useOfferCost = false;
    // The contract terms copied onto a company line.
    bool isExcepted = false;
    Currency discount, bearPercent = Currency(100), bearAmount, coverage, dayCoverage, yearCoverage,
                       chronicYearCoverage, maxDayBear;
};

// What the screen read of a saved line.
struct LineStamp
{
    int procId = 0;
    int qty = 0;
    Currency unitPrice, coDisc, patDisc, vatB;
};

struct LineChange
{
    enum Kind { Insert, Update, Delete };
    Kind kind = Insert;
    InvoiceLine line; // Update and Delete name the line by line.rowId
    LineStamp original; // Update and Delete
};

// The reservation a cash invoice is made from (its key). The save that
// leaves the invoice with a service marks it invoiced (status 2) in the same
// transaction, only while it is still reserved (status 1) for the invoice's
// patient; else the invoice is saved without touching the reservation and
// the answer says so (bookingLeft). A save that leaves the invoice without a
// service marks nothing.
struct InvoiceBooking
{
    int clinicId = 0;
    int doctorId = 0;
    int transDate = 0;
    int transTime = 0;
};

struct InvoiceSaveRequest
{
    InvoiceHeader header;
    std::optional<InvoiceStamp> original; // for a saved invoice
    QVector<LineChange> lines;
    // A first payment typed on the invoice: a cash collecting voucher of
    // this amount dated payDate; 0 for none.
    Currency firstPayment;
    int payDate = 0;
    int payTime = 0;
    // A cash invoice made from a reservation not yet marked; none otherwise.
    std::optional<InvoiceBooking> booking;
};

struct InvoiceSaveAnswer
{
    finance::MoneyRefusal refusal = finance::MoneyRefusal::None;
    QString message; // the refusal's English text, or the database's
    int billId = 0; // the invoice's number after the save
    int receiptId = 0; // the first payment's voucher number; 0 for none
    QVector<int> newRowIds; // Row_id of each inserted line, in order
    Currency totalCost, coDisc, patDisc, vat, amount;
    int voucherCount = 0; // vouchers of the invoice after the save
    bool bookingMarked = false; // this save marked the request's reservation invoiced
    // The request's reservation was no longer reserved for the patient: the
    // invoice was saved without it.
    bool bookingLeft = false;
    bool ok() const { return refusal == finance::MoneyRefusal::None; }
};

struct InvoiceCloseRequest
{
    int billType = 1;
    int billId = 0;
    InvoiceStamp original;
    int transDate = 0; // the refund voucher's date and time
    int transTime = 0;
    int iAdjust = 0;
};

struct InvoiceCloseAnswer
{
    finance::MoneyRefusal refusal = finance::MoneyRefusal::None;
    QString message;
    enum Action { Kept = 0, Removed = 1, Voided = 2 };
    Action action = Kept;
    int refundId = 0; // the outlay voucher that returned the money; 0 for none
    bool ok() const { return refusal == finance::MoneyRefusal::None; }
};

// The front desk's void of an unpaid, unclaimed invoice: Deleted set and its
// net taken out of the patient's ledger month of the invoice date.
struct InvoiceVoidRequest
{
    int billType = 1;
    int billId = 0;
};

struct InvoiceVoidAnswer
{
    finance::MoneyRefusal refusal = finance::MoneyRefusal::None;
    QString message;
    bool ok() const { return refusal == finance::MoneyRefusal::None; }
};

// The values of a save request its reader cannot judge by their kind: a
// negative number, quantity, discount, company share or payment, a VAT
// ratio outside 0 to 100 (BadRequest), an amount beyond
// finance::MaxAmount (BeyondBound), a typed invoice number past
// finance::MaxTypedNumber (NumberBeyondRange). Answers None, or the refusal
// with the field named in *why.
finance::MoneyRefusal CheckRequestValues(const InvoiceSaveRequest &request, QString *why);

// The most line changes one save carries: every line of a full invoice
// deleted and as many entered anew, which is more than a screen sends.
constexpr int MaxLineChanges = 2 * MaxLinesPerInvoice;
// A request past what a screen sends: more than MaxLineChanges changes, or a
// stored line named by two of them (BadRequest, *why saying which). None
// otherwise.
finance::MoneyRefusal CheckRequestSize(const InvoiceSaveRequest &request, QString *why);

QJsonObject toJson(const InvoiceSaveRequest &request);
QByteArray toJsonText(const InvoiceSaveRequest &request, QStringView requestId = {});
QJsonObject toJson(const InvoiceSaveAnswer &answer);
QByteArray toJsonText(const InvoiceSaveAnswer &answer, QStringView requestId = {});
QJsonObject toJson(const InvoiceCloseRequest &request);
QByteArray toJsonText(const InvoiceCloseRequest &request, QStringView requestId = {});
QJsonObject toJson(const InvoiceCloseAnswer &answer);
QByteArray toJsonText(const InvoiceCloseAnswer &answer, QStringView requestId = {});
// Each reads what toJson writes; false and *error for a field of the wrong
// kind or money that is not exact decimal text.
bool fromJson(const QJsonObject &json, InvoiceSaveRequest *request, QString *error);
bool fromJson(const JsonTree &tree, int object, InvoiceSaveRequest *request, QString *error);
bool fromJson(const QJsonObject &json, InvoiceSaveAnswer *answer, QString *error);
bool fromJson(const JsonTree &tree, int object, InvoiceSaveAnswer *answer, QString *error);
bool fromJson(const QJsonObject &json, InvoiceCloseRequest *request, QString *error);
bool fromJson(const JsonTree &tree, int object, InvoiceCloseRequest *request, QString *error);
bool fromJson(const QJsonObject &json, InvoiceCloseAnswer *answer, QString *error);
bool fromJson(const JsonTree &tree, int object, InvoiceCloseAnswer *answer, QString *error);
QJsonObject toJson(const InvoiceVoidRequest &request);
QByteArray toJsonText(const InvoiceVoidRequest &request, QStringView requestId = {});
QJsonObject toJson(const InvoiceVoidAnswer &answer);
QByteArray toJsonText(const InvoiceVoidAnswer &answer, QStringView requestId = {});
bool fromJson(const QJsonObject &json, InvoiceVoidRequest *request, QString *error);
bool fromJson(const JsonTree &tree, int object, InvoiceVoidRequest *request, QString *error);
bool fromJson(const QJsonObject &json, InvoiceVoidAnswer *answer, QString *error);
bool fromJson(const JsonTree &tree, int object, InvoiceVoidAnswer *answer, QString *error);

} // namespace billing
