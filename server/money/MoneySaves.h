// The saves that move money, each one transaction on a session's database
// (a WriteTransaction begun with BEGIN IMMEDIATE): an invoice with its lines,
// ledger postings and first payment; the close rule of an invoice left
// without lines; a voucher of any kind with its ledger postings and its
// invoice's paid amount. The money rules are those of domain/billing and
// domain/finance; the old values always come from the stored rows.
//
// A save either happens whole or changes nothing. A refusal answers its
// MoneyRefusal code and the refusal's English text; a database failure
// answers MoneyRefusal::Failure with the engine's message. Rights are those
// bound to the session's user at login.
//
// TMoneyService serves these over the wire, on the file's writer connection
// in transactions several sessions' saves may share (SaveBatches); the
// benchmark and the tests run them in-process too, on the connection given.
#pragma once

#include "domain/billing/InvoiceRequests.h"
#include "domain/billing/PeriodicSessions.h"
#include "domain/finance/VoucherRequests.h"
#include "platform/remote/Session.h"
#include "server/core/SaveRequests.h"

#include <optional>

namespace sql {
class SqlConnection;
}
class WriteTransaction;
class SaveBatches;

class MoneySaves
{
public:
    MoneySaves(sql::SqlConnection &db, const remote::SessionUser &user) : m_db(db), m_user(user) {}

    // The request id of the next save (SaveRequests): a save already answered
    // under it is answered again from its record and writes nothing; an id
    // used for another request is refused with BadRequest.
    void setRequest(std::optional<SaveRequestKey> key) { m_request = std::move(key); }
    // The saves run on the batches' writer rather than on the connection
    // given, which only says whether the session has its own transaction
    // open (a save is then refused, as it would be on it) and whether its
    // caller has gone. nullptr: on the connection given.
    void setBatches(SaveBatches *batches) { m_batches = batches; }

    // Saves the invoice's header and line changes, recomputes its header
    // from the stored lines, moves its net in the patient ledger from the
    // stored patient and month to the new ones, writes the first payment's
    // collecting voucher with its postings, carries a doctor or clinic
    // change into the invoice's vouchers, and moves lines, sessions,
    // vouchers and waiting-list rows to a changed number.
    billing::InvoiceSaveAnswer SaveInvoice(const billing::InvoiceSaveRequest &request);
    // The close rule of an invoice editor: an invoice without lines returns
    // what was paid on it with an outlay voucher, then is removed (no
    // voucher, last number of its type) or voided.
    billing::InvoiceCloseAnswer CloseInvoice(const billing::InvoiceCloseRequest &request);
    // The front desk's void: sets Deleted only on an invoice not voided,
    // unpaid and unclaimed, and only when that one row changed takes its
    // net out of the patient's ledger month of the invoice date. Needs the
    // Delete right of "117" (cash) or "122" (company).
    billing::InvoiceVoidAnswer VoidInvoice(const billing::InvoiceVoidRequest &request);
    // Saves a voucher of kind 0 to 4: numbers a new one, checks it, takes a
    // saved one's old effect away and posts the new one.
    finance::VoucherSaveAnswer SaveVoucher(const finance::VoucherSaveRequest &request);
    // Completes one planned session of a periodic line and recounts the
    // line: Completed_Num and IsCompleted from the stored sessions and
    // quantity. The periodic editors need their Edit right, the follow-up
    // list its Open right.
    billing::SessionAnswer CompleteSession(const billing::SessionRequest &request);
    // Moves a planned session to another planned date (the Edit right of
    // the invoice's periodic editor); completed and deleted sessions keep theirs.
    billing::SessionAnswer RedateSession(const billing::SessionRequest &request);
    // Ends the course of a cash periodic line (the Edit right of
    // FollowUp_PeriodicProcs): the sessions not completed are marked
    // deleted, the line keeps the completed ones with its discount by the
    // patient's class (or pro rata without a class), the header is computed
    // again from its lines and the change of its net is posted to the
    // patient's ledger month of the invoice date.
    billing::SessionAnswer EndCourse(const billing::CourseEndRequest &request);

    // The settings the saves read inside their transaction.
    struct Settings;

private:
    class InvoiceSave; // saveInvoice's steps (MoneySavesInvoices.cpp)

    Settings readSettings(WriteTransaction &tx);
    void requireRight(const QString &key, const QString &action) const;
    void saveInvoice(WriteTransaction &tx, const billing::InvoiceSaveRequest &request,
                     billing::InvoiceSaveAnswer &answer);
    void closeInvoice(WriteTransaction &tx, const billing::InvoiceCloseRequest &request,
                      billing::InvoiceCloseAnswer &answer);
    void voidInvoice(WriteTransaction &tx, const billing::InvoiceVoidRequest &request);
    void saveVoucher(WriteTransaction &tx, const finance::VoucherSaveRequest &request,
                     finance::VoucherSaveAnswer &answer);
    void completeSession(WriteTransaction &tx, const billing::SessionRequest &request, billing::SessionAnswer &answer);
    void redateSession(WriteTransaction &tx, const billing::SessionRequest &request);
    void endCourse(WriteTransaction &tx, const billing::CourseEndRequest &request, billing::SessionAnswer &answer);
    // Total_Cost, Co_disc, Pat_disc and VAT_B of the invoice from its stored
    // lines, written to the header; the change of its net goes to the
    // patient's ledger month of the invoice date. Answers that change.
    Currency recomputeHeader(WriteTransaction &tx, int billType, int billId, billing::SessionAnswer &answer);
    template <typename Answer, typename Body>
    Answer run(Body &&body);
    template <typename Answer, typename Body>
    Answer runOn(sql::SqlConnection &db, Body &&body);

    sql::SqlConnection &m_db;
    remote::SessionUser m_user;
    std::optional<SaveRequestKey> m_request;
    SaveBatches *m_batches = nullptr;
};
