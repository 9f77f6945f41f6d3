// Why a money save was refused: one code per reason, with the message the
// screens show in the interface language. The server answers the code; the
// screen shows MoneyRefusalText of it (and the server's own text for a
// database failure, after "Error: ").
#pragma once

#include <QString>

namespace finance {

enum class MoneyRefusal {
    None = 0,
    Failure, // the database failed: the answer's message says how
    RecordChanged, // the row changed since the client read it, or is gone
    RecordDeleted, // the invoice or voucher is voided
    NoPermission,
    InvalidDoctorId, // cash invoices
    InvalidClinicId,
    InvalidDoctorName, // company invoices
    InvalidClinicName,
    BillIdExists, // a typed invoice number in use (cash invoices)
    DuplicatedInvoiceNo, // the same for company invoices
    InvalidProcId, // a cash line without a service
    InvalidProcName, // a company line without a service
    InvalidDiscount,
    IncorrectQty,
    IncorrectCost,
    TooManyLines,
    CompletedSessions, // a periodic line with completed sessions cannot go
    QtyBelowCompleted, // a periodic line's quantity below its completed sessions
    AmountTooHigh, // more than is due (or overpaid, for a refund)
    PaymentTaken, // the invoice has vouchers: collect with a collecting voucher
    IncorrectAmount,
    ChequeInfo,
    DebitsOrCredits,
    NotEnoughCash,
    SourceMissing, // a patient voucher without its invoice
    VoucherIdExists,
    IncorrectDate,
    CashBoxRefused, // the cash ledger's month would end below zero
    BadRequest, // the request itself is malformed
    AlreadyDeleted, // a void of an invoice already voided
    InvoicePaid, // a void of an invoice with something paid on it
    InvoiceClaimed, // a void of an invoice with a claim number
    CompanyLineFixed, // a saved company line is deleted and entered again, never changed
    EarlierDayLine, // a company line of an invoice of an earlier day cannot be deleted
    NoServiceTerms, // a service the patient's contract class has no terms for
    BeyondBound, // an amount, price or quantity beyond what a save takes (MoneyBounds.h)
    NumberBeyondRange, // a typed number past the largest, or no number left after the largest
    InvoiceVoided, // a voucher, line or payment on a voided invoice
    ContractNotInForce, // a company invoice dated on a day its contract does not cover
    DateClaimed, // a new company invoice dated in a period already claimed for its contract
};

// The message of a refusal: Arabic when `arabic`, else English. Failure and
// BadRequest have no text of their own (the answer carries it).
QString MoneyRefusalText(MoneyRefusal refusal, bool arabic);

// The code's name on the wire ("AmountTooHigh") and back; an unknown name
// reads as BadRequest.
QString MoneyRefusalName(MoneyRefusal refusal);
MoneyRefusal MoneyRefusalFromName(const QString &name);

} // namespace finance
