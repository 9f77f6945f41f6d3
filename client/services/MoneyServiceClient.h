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
// A call that does not come back (connection lost, an answer that is not
// the expected JSON) raises RemoteCallError; docs/money.md has the rest.
#pragma once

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

    billing::InvoiceSaveAnswer SaveInvoice(const billing::InvoiceSaveRequest &request);
    billing::InvoiceCloseAnswer CloseInvoice(const billing::InvoiceCloseRequest &request);
    finance::VoucherSaveAnswer SaveVoucher(const finance::VoucherSaveRequest &request);
    billing::InvoiceVoidAnswer VoidInvoice(const billing::InvoiceVoidRequest &request);
    billing::SessionAnswer CompleteSession(const billing::SessionRequest &request);
    billing::SessionAnswer RedateSession(const billing::SessionRequest &request);
    billing::SessionAnswer EndCourse(const billing::CourseEndRequest &request);

private:
    QJsonObject call(const char *method, const QJsonObject &request);

    remote::RemoteConnection &m_connection;
};

// The three saves over the data module's connection (RemoteCallError when
// there is none).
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
