// The JSON form of the invoice requests and answers: each structure's fields
// listed once for both directions.
#include "domain/billing/InvoiceRequests.h"

#include "domain/finance/MoneyBounds.h"
#include "domain/finance/MoneyJson.h"
#include "domain/finance/RequestValues.h"

#include <QSet>

namespace billing {

// Turns the invoice structures into named fields by passing an IO object over them; the same
// overload serves writer and reader, so each takes its structure by mutable reference. A save
// request fans out from the outermost structure, nested stepping into a header, stamp, line or
// booking and list into the line changes, until plain values are reached. The quoted names are the
// wire form, so both ends must agree on a renamed one. The two checks near the end work on an
// already decoded request and read no stored rows.
template <typename IO>
void fields(IO &io, InvoiceHeader &h)
{
    io("billType", h.billType);
    io("billId", h.billId);
    io("newBillId", h.newBillId);
    io("billDate", h.billDate);
    io("billTime", h.billTime);
    io("dutyType", h.dutyType);
    io("doctorId", h.doctorId);
    io("clinicId", h.clinicId);
    io("custId", h.custId);
    io("contractId", h.contractId);
    io("contractClassId", h.contractClassId);
    io("approvalId", h.approvalId);
    io("followupDate", h.followupDate);
    io("iAdjust", h.iAdjust);
    io("isPeriodic", h.isPeriodic);
    io("claimType", h.claimType);
    // Being optional, a discount that was not typed stays a different state from a typed 0.
    io("typedDiscount", h.typedDiscount);
}

template <typename IO>
void fields(IO &io, InvoiceFieldsStamp &s)
{
    io("dutyType", s.dutyType);
    io("approvalId", s.approvalId);
    io("followupDate", s.followupDate);
    io("claimType", s.claimType);
}

template <typename IO>
void fields(IO &io, InvoiceStamp &s)
{
    // Save and close requests share this stamp, so a field added here changes the form of both.
    io("custId", s.custId);
    io("doctorId", s.doctorId);
    io("clinicId", s.clinicId);
    io("totalCost", s.totalCost);
    io("coDisc", s.coDisc);
    io("patDisc", s.patDisc);
    io("amount", s.amount);
    io("receiptId", s.receiptId);
    io("deleted", s.deleted);
    io.nested("fields", s.fields);
}

template <typename IO>
void fields(IO &io, InvoiceLine &l)
{
    io("rowId", l.rowId);
    io("procId", l.procId);
    io("qty", l.qty);
    io("unitPrice", l.unitPrice);
    io("curProcCost", l.curProcCost);
    io("coDisc", l.coDisc);
    io("patDisc", l.patDisc);
    io("vatRatio", l.vatRatio);
    io("vatB", l.vatB);
    io("techId", l.techId);
    io("procTime", l.procTime);
    io("dutyType", l.dutyType);
    io("doctorId", l.doctorId);
    io("clinicId", l.clinicId);
    io("approvalId", l.approvalId);
    io("useOfferCost", l.useOfferCost);
    io("isExcepted", l.isExcepted);
    io("discount", l.discount);
    io("bearPercent", l.bearPercent);
    io("bearAmount", l.bearAmount);
    io("coverage", l.coverage);
    io("dayCoverage", l.dayCoverage);
    io("yearCoverage", l.yearCoverage);
    io("chronicYearCoverage", l.chronicYearCoverage);
    io("maxDayBear", l.maxDayBear);
}

template <typename IO>
void fields(IO &io, LineStamp &s)
{
    io("procId", s.procId);
    io("qty", s.qty);
    io("unitPrice", s.unitPrice);
    io("coDisc", s.coDisc);
    io("patDisc", s.patDisc);
    io("vatB", s.vatB);
}

template <typename IO>
void fields(IO &io, LineChange &c)
{
    // The kind travels as a word, so reordering the enum leaves the form unchanged, unlike the
    // close answer's action, which travels as its number.
    io.choice("kind", c.kind,
              {{"insert", LineChange::Insert}, {"update", LineChange::Update}, {"delete", LineChange::Delete}});
    io.nested("line", c.line);
    // The stamp is not optional here, so an insert passes a default one through as well.
    io.nested("original", c.original);
}

template <typename IO>
void fields(IO &io, InvoiceBooking &b)
{
    io("clinicId", b.clinicId);
    io("doctorId", b.doctorId);
    io("transDate", b.transDate);
    io("transTime", b.transTime);
}

template <typename IO>
void fields(IO &io, InvoiceSaveRequest &r)
{
    io.nested("header", r.header);
    io.nested("original", r.original);
    io.list("lines", r.lines);
    io("firstPayment", r.firstPayment);
    io("payDate", r.payDate);
    io("payTime", r.payTime);
    io.nested("booking", r.booking);
}

template <typename IO>
void fields(IO &io, InvoiceSaveAnswer &a)
{
    io("refusal", a.refusal);
    io("message", a.message);
    io("billId", a.billId);
    io("receiptId", a.receiptId);
    io("newRowIds", a.newRowIds);
    io("totalCost", a.totalCost);
    io("coDisc", a.coDisc);
    io("patDisc", a.patDisc);
    io("vat", a.vat);
    io("amount", a.amount);
    io("voucherCount", a.voucherCount);
    io("bookingMarked", a.bookingMarked);
    io("bookingLeft", a.bookingLeft);
}

template <typename IO>
void fields(IO &io, InvoiceCloseRequest &r)
{
    io("billType", r.billType);
    io("billId", r.billId);
    io.nested("original", r.original);
    io("transDate", r.transDate);
    io("transTime", r.transTime);
    io("iAdjust", r.iAdjust);
}

template <typename IO>
void fields(IO &io, InvoiceCloseAnswer &a)
{
    io("refusal", a.refusal);
    io("message", a.message);
    // The enum goes through a plain int: a writer takes the number from this copy, while a reader
    // replaces it and the mapping below carries it back into the structure.
    int action = a.action;
    io("action", action);
    // A number other than 1 or 2 ends as Kept, so an answer carrying 7 never leaves the enum with
    // a value outside its three names. When writing, the same action is simply assigned back.
    a.action = action == InvoiceCloseAnswer::Removed  ? InvoiceCloseAnswer::Removed
               : action == InvoiceCloseAnswer::Voided ? InvoiceCloseAnswer::Voided
                                                      : InvoiceCloseAnswer::Kept;
    io("refundId", a.refundId);
}

template <typename IO>
void fields(IO &io, InvoiceVoidRequest &r)
{
    io("billType", r.billType);
    io("billId", r.billId);
}

template <typename IO>
void fields(IO &io, InvoiceVoidAnswer &a)
{
    io("refusal", a.refusal);
    io("message", a.message);
}

finance::MoneyRefusal CheckRequestValues(const InvoiceSaveRequest &request, QString *why)
{
    // No test below returns early; the outcome is read once through result, so a new test has to
    // stand before that call.
    finance::RequestValues check;
    const InvoiceHeader &h = request.header;
    check.notNegative("header.billId", h.billId);
    // 0 stands for no typed number and skips the test; a negative one still goes to typedNumber.
    if (h.newBillId != 0)
        check.typedNumber("header.newBillId", h.newBillId);
    check.notNegative("header.custId", h.custId);
    if (h.typedDiscount)
        check.amount("header.typedDiscount", *h.typedDiscount);
    for (qsizetype i = 0; i < request.lines.size(); ++i) {
        // The prefix makes a refusal name the field by its place in the request, counted from 0:
        // the second change's quantity is "lines[1].line.qty".
        const QString at = QStringLiteral("lines[%1].line.").arg(i);
        const InvoiceLine &l = request.lines.at(i).line;
        check.notNegative(at + QStringLiteral("rowId"), l.rowId);
        // A quantity of 0 passes here; CheckLine is what turns it into 1 on a cash line and
        // refuses it on a company line. These tests run for deletes too, whatever the change's
        // kind.
        check.notNegative(at + QStringLiteral("qty"), l.qty);
        check.price(at + QStringLiteral("unitPrice"), l.unitPrice);
        check.price(at + QStringLiteral("curProcCost"), l.curProcCost);
        check.amount(at + QStringLiteral("patDisc"), l.patDisc);
        check.amount(at + QStringLiteral("coDisc"), l.coDisc);
        check.percent(at + QStringLiteral("vatRatio"), l.vatRatio);
        check.amount(at + QStringLiteral("vatB"), l.vatB);
    }
    check.amount(QStringLiteral("firstPayment"), request.firstPayment);
    return check.result(why);
}

finance::MoneyRefusal CheckRequestSize(const InvoiceSaveRequest &request, QString *why)
{
    // 510 changes pass and 511 are refused. Counting first also bounds the set built below. A
    // refusal writes through why untested, so the caller must pass a string.
    if (request.lines.size() > MaxLineChanges) {
        *why = QStringLiteral("A save carries at most %1 line changes; this one has %2")
                   .arg(MaxLineChanges)
                   .arg(request.lines.size());
        return finance::MoneyRefusal::BadRequest;
    }
    QSet<int> named;
    for (const LineChange &change : request.lines) {
        // Inserts have no stored row to name, and several may share the default rowId 0, which
        // would otherwise count as a repeat.
        if (change.kind == LineChange::Insert)
            continue;
        if (named.contains(change.line.rowId)) {
            *why = QStringLiteral("A save names a stored line once: line %1 is named twice").arg(change.line.rowId);
            return finance::MoneyRefusal::BadRequest;
        }
        named.insert(change.line.rowId);
    }
    return finance::MoneyRefusal::None;
}

// Only structures that travel on their own are listed; the header, stamps, lines and booking go
// inside them.
HALVORAN_JSON_FORM(InvoiceSaveRequest)
HALVORAN_JSON_FORM(InvoiceSaveAnswer)
HALVORAN_JSON_FORM(InvoiceCloseRequest)
HALVORAN_JSON_FORM(InvoiceCloseAnswer)
HALVORAN_JSON_FORM(InvoiceVoidRequest)
HALVORAN_JSON_FORM(InvoiceVoidAnswer)

} // namespace billing
