// The client's side of the money saves: TMoneyServiceClient, the proxy of the
// server class TMoneyService, and one function per save over the data
// module's connection. A screen fills a request (domain/billing/
// InvoiceRequests.h, domain/finance/VoucherRequests.h), calls the save and
// shows the answer: nothing changed on the server unless answer.ok().
//
//     billing::InvoiceSaveAnswer a = SaveInvoice(request);
//     if (!a.ok())
//         ShowErrorAbort(MoneyAnswerText(a.refusal, a.message, rightToLeft), focus);
//
// Every save travels with a request id (a UUID text, "requestId"), so the
// server makes it once however often it arrives. The functions below make
// each save through the client's one resend loop, proxy::invokeSaveOnce:
// when a save's answer does not come back, the same request goes once more
// with the same id, over a new connection with the session logged in again;
// the server answers from its record when it had saved. When that fails too
// they raise SaveUnanswered, and a later save of the same input (the user
// presses Save again; only the clock's fields may differ) goes as it went
// then under the same id: it is never made twice.
// docs/money.md has the rest.
#pragma once

#include "client/core/RemoteCallError.h"
#include "client/core/SaveUnanswered.h"
#include "domain/billing/InvoiceRequests.h"
#include "domain/billing/PeriodicSessions.h"
#include "domain/finance/VoucherRequests.h"

namespace remote {
class RemoteConnection;
}

class TMoneyServiceClient
{
public:
    explicit TMoneyServiceClient(remote::RemoteConnection &connection) : m_connection(connection) {}

    // Each sends its request under `requestId` when one is given (a UUID
    // text); RemoteCallError when no answer comes back.
    billing::InvoiceSaveAnswer SaveInvoice(const billing::InvoiceSaveRequest &request, const QString &requestId = {});
    billing::InvoiceCloseAnswer CloseInvoice(const billing::InvoiceCloseRequest &request,
                                             const QString &requestId = {});
    finance::VoucherSaveAnswer SaveVoucher(const finance::VoucherSaveRequest &request, const QString &requestId = {});
    billing::InvoiceVoidAnswer VoidInvoice(const billing::InvoiceVoidRequest &request, const QString &requestId = {});
    billing::SessionAnswer CompleteSession(const billing::SessionRequest &request, const QString &requestId = {});
    billing::SessionAnswer RedateSession(const billing::SessionRequest &request, const QString &requestId = {});
    billing::SessionAnswer EndCourse(const billing::CourseEndRequest &request, const QString &requestId = {});

    // Sends one request object to the method ("SaveVoucher") under the id
    // (none when empty) and answers the answer object.
    QJsonObject send(const char *method, QJsonObject request, const QString &requestId);

private:
    // Sends a request's text (made by finance::json::TextWriter) and answers the answer object.
    QJsonObject sendText(const char *method, const QByteArray &request);

    remote::RemoteConnection &m_connection;
};

// SaveUnanswered and its text come from client/core/SaveUnanswered.h.

// The saves over the data module's connection, each made once (above):
// SaveUnanswered when the answer is lost twice, RemoteCallError when there
// is no connection or the server refused the call itself (its text).
billing::InvoiceSaveAnswer SaveInvoice(const billing::InvoiceSaveRequest &request);
billing::InvoiceCloseAnswer CloseInvoice(const billing::InvoiceCloseRequest &request);
finance::VoucherSaveAnswer SaveVoucher(const finance::VoucherSaveRequest &request);
billing::InvoiceVoidAnswer VoidInvoice(const billing::InvoiceVoidRequest &request);
// The periodic procedures' session saves: one session completed with the
// recount of its line; a planned session re-dated; the course of a cash
// line ended.
billing::SessionAnswer CompleteSession(const billing::SessionRequest &request);
billing::SessionAnswer RedateSession(const billing::SessionRequest &request);
billing::SessionAnswer EndCourse(const billing::CourseEndRequest &request);

// What a screen shows for a refused save: the refusal's message in the
// interface language, or "Error: " and the server's text for a database
// failure or a request the server could not read.
QString MoneyAnswerText(finance::MoneyRefusal refusal, const QString &message, bool arabic);
