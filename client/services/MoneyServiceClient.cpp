// The money saves through TMoneyService.
#include "client/services/MoneyServiceClient.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"

#include <QJsonDocument>

namespace {

// Sends the money saves to TMoneyService as JSON texts and turns the answers into typed records.
// Two ways lead there: the free functions go through saveOnce, which uses the data module's
// connection and leaves the request id to proxy::invokeSaveOnce, while the methods of
// TMoneyServiceClient use the client's own connection and the id their caller passes. On both ways
// answerObject unpacks the reply and `read` fills the record, and a reply that does not fit raises
// RemoteCallError.
remote::RemoteConnection &connection()
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    return *DM->Conn();
}

// Works for any answer type that has a fromJson overload. A reply that cannot be read is reported
// under the method's name, as "SaveInvoice: " and the reason, and no half-filled record gets out.
template <typename Answer>
Answer read(const QJsonObject &json, const char *method)
{
    Answer answer;
    QString error;
    if (!fromJson(json, &answer, &error))
        throw RemoteCallError(QLatin1String(method) + QStringLiteral(": ") + error);
    return answer;
}

// The request without the times a screen takes when the user presses Save.
QJsonObject withoutClock(QJsonObject request)
{
    // The request was taken by value, so the times vanish from this copy only and the body to be
    // sent keeps them.
    for (const char *clock : {"transTime", "payTime", "billTime"})
        request.remove(QLatin1String(clock));
    // Nested objects are cleaned by recursion: an object holding payTime and id inside another one
    // keeps only id. Arrays are not entered, so a time inside an array element stays and counts as
    // part of the input.
    for (auto it = request.begin(); it != request.end(); ++it)
        if (it.value().isObject())
            it.value() = withoutClock(it.value().toObject());
    return request;
}

// QJsonObject keeps its keys sorted, so equal objects give equal bytes; saveOnce needs this to
// recognise the same input.
QByteArray compact(const QJsonObject &json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

QString methodName(const char *method)
{
    return QStringLiteral("TMoneyService.") + QLatin1String(method);
}

// The answer object of a call to the method.
QJsonObject answerObject(const remote::CallResult &r, const QString &name)
{
    // An empty or malformed text parses to a null document, so it fails the object test below just
    // as a JSON array does.
    const QJsonDocument answer = QJsonDocument::fromJson(r.result.toString().toUtf8());
    if (!answer.isObject())
        throw RemoteCallError(name + QStringLiteral(": the answer is not a JSON object"));
    return answer.object();
}

// The save made once (proxy::invokeSaveOnce); the same input saved again
// after SaveUnanswered, whatever the clock's fields, is the same save.
template <typename Answer, typename Request>
Answer saveOnce(const char *method, const Request &request)
{
    const QJsonObject body = toJson(request);
    const QString name = methodName(method);
    // The full body is sent, with its times; the second text, without them, only serves to
    // recognise the input. A save pressed at 9:30, left unanswered and pressed again at 9:31 with
    // nothing else changed is therefore one save. The request id belongs inside the JSON text,
    // which is the first and only parameter.
    const remote::CallResult r = proxy::invokeSaveOnce(connection(), name, {QString::fromUtf8(compact(body))},
                                                       proxy::RequestIdIn::FirstParameter, compact(withoutClock(body)));
    return read<Answer>(answerObject(r, name), method);
}

} // namespace

QJsonObject TMoneyServiceClient::send(const char *method, QJsonObject request, const QString &requestId)
{
    // An empty id leaves the object as it came; otherwise insert replaces a requestId that is
    // already there.
    if (!requestId.isEmpty())
        request.insert(QLatin1String("requestId"), requestId);
    return sendText(method, compact(request));
}

// The common last step of the client's methods. It makes one plain call and creates no request id,
// so repeating an unanswered save is up to the caller, who has to pass the same id again.
QJsonObject TMoneyServiceClient::sendText(const char *method, const QByteArray &request)
{
    const QString name = methodName(method);
    return answerObject(proxy::invoke(m_connection, name, {QString::fromUtf8(request)}), name);
}

billing::InvoiceSaveAnswer TMoneyServiceClient::SaveInvoice(const billing::InvoiceSaveRequest &request,
                                                            const QString &requestId)
{
    // The method's name is given twice, for the call and for the error text of `read`; the two
    // must agree. The same holds for the methods below.
    return read<billing::InvoiceSaveAnswer>(sendText("SaveInvoice", toJsonText(request, requestId)), "SaveInvoice");
}

billing::InvoiceCloseAnswer TMoneyServiceClient::CloseInvoice(const billing::InvoiceCloseRequest &request,
                                                              const QString &requestId)
{
    return read<billing::InvoiceCloseAnswer>(sendText("CloseInvoice", toJsonText(request, requestId)), "CloseInvoice");
}

finance::VoucherSaveAnswer TMoneyServiceClient::SaveVoucher(const finance::VoucherSaveRequest &request,
                                                            const QString &requestId)
{
    return read<finance::VoucherSaveAnswer>(sendText("SaveVoucher", toJsonText(request, requestId)), "SaveVoucher");
}

billing::InvoiceVoidAnswer TMoneyServiceClient::VoidInvoice(const billing::InvoiceVoidRequest &request,
                                                            const QString &requestId)
{
    return read<billing::InvoiceVoidAnswer>(sendText("VoidInvoice", toJsonText(request, requestId)), "VoidInvoice");
}

billing::SessionAnswer TMoneyServiceClient::CompleteSession(const billing::SessionRequest &request,
                                                            const QString &requestId)
{
    // Completing and redating take the same request type and answer type, so the method name alone
    // decides which of the two the server runs.
    return read<billing::SessionAnswer>(sendText("CompleteSession", toJsonText(request, requestId)), "CompleteSession");
}

billing::SessionAnswer TMoneyServiceClient::RedateSession(const billing::SessionRequest &request,
                                                          const QString &requestId)
{
    return read<billing::SessionAnswer>(sendText("RedateSession", toJsonText(request, requestId)), "RedateSession");
}

billing::SessionAnswer TMoneyServiceClient::EndCourse(const billing::CourseEndRequest &request,
                                                      const QString &requestId)
{
    return read<billing::SessionAnswer>(sendText("EndCourse", toJsonText(request, requestId)), "EndCourse");
}

// Unlike the client's method of the same name this takes no request id; the proxy supplies it and
// keeps it with the input.
billing::InvoiceSaveAnswer SaveInvoice(const billing::InvoiceSaveRequest &request)
{
    // The answer type has to be named, as it cannot be deduced from the arguments; the request
    // type is.
    return saveOnce<billing::InvoiceSaveAnswer>("SaveInvoice", request);
}

billing::InvoiceCloseAnswer CloseInvoice(const billing::InvoiceCloseRequest &request)
{
    return saveOnce<billing::InvoiceCloseAnswer>("CloseInvoice", request);
}

finance::VoucherSaveAnswer SaveVoucher(const finance::VoucherSaveRequest &request)
{
    return saveOnce<finance::VoucherSaveAnswer>("SaveVoucher", request);
}

billing::InvoiceVoidAnswer VoidInvoice(const billing::InvoiceVoidRequest &request)
{
    return saveOnce<billing::InvoiceVoidAnswer>("VoidInvoice", request);
}

QString MoneyAnswerText(finance::MoneyRefusal refusal, const QString &message, bool arabic)
{
    using finance::MoneyRefusal;
    // Only these two refusals show `message`: a Failure with "disk full" gives "Error: disk full"
    // in either language. For the others the message is dropped and the fixed text of the refusal
    // is shown.
    if (refusal == MoneyRefusal::Failure || refusal == MoneyRefusal::BadRequest)
        return QStringLiteral("Error: ") + message;
    return finance::MoneyRefusalText(refusal, arabic);
}

billing::SessionAnswer CompleteSession(const billing::SessionRequest &request)
{
    return saveOnce<billing::SessionAnswer>("CompleteSession", request);
}

billing::SessionAnswer RedateSession(const billing::SessionRequest &request)
{
    return saveOnce<billing::SessionAnswer>("RedateSession", request);
}

billing::SessionAnswer EndCourse(const billing::CourseEndRequest &request)
{
    // Answers with the same record as the two session calls, though its request is of another
    // type.
    return saveOnce<billing::SessionAnswer>("EndCourse", request);
}
