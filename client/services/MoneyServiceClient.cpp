// The money saves through TMoneyService.
#include "client/services/MoneyServiceClient.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"

#include <QJsonDocument>

namespace {

remote::RemoteConnection &connection()
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    return *DM->Conn();
}

template <typename Answer>
Answer read(const QJsonObject &json, const char *method)
{
    Answer answer;
    QString error;
    if (!fromJson(json, &answer, &error))
        throw RemoteCallError(QLatin1String(method) + QStringLiteral(": ") + error);
    return answer;
}

} // namespace

QJsonObject TMoneyServiceClient::call(const char *method, const QJsonObject &request)
{
    const QString name = QStringLiteral("TMoneyService.") + QLatin1String(method);
    const remote::CallResult r = proxy::invoke(
        m_connection, name, {QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))});
    const QJsonDocument answer = QJsonDocument::fromJson(r.result.toString().toUtf8());
    if (!answer.isObject())
        throw RemoteCallError(name + QStringLiteral(": the answer is not a JSON object"));
    return answer.object();
}

billing::InvoiceSaveAnswer TMoneyServiceClient::SaveInvoice(const billing::InvoiceSaveRequest &request)
{
    return read<billing::InvoiceSaveAnswer>(call("SaveInvoice", billing::toJson(request)), "SaveInvoice");
}

billing::InvoiceCloseAnswer TMoneyServiceClient::CloseInvoice(const billing::InvoiceCloseRequest &request)
{
    return read<billing::InvoiceCloseAnswer>(call("CloseInvoice", billing::toJson(request)), "CloseInvoice");
}

finance::VoucherSaveAnswer TMoneyServiceClient::SaveVoucher(const finance::VoucherSaveRequest &request)
{
    return read<finance::VoucherSaveAnswer>(call("SaveVoucher", finance::toJson(request)), "SaveVoucher");
}

billing::InvoiceVoidAnswer TMoneyServiceClient::VoidInvoice(const billing::InvoiceVoidRequest &request)
{
    return read<billing::InvoiceVoidAnswer>(call("VoidInvoice", billing::toJson(request)), "VoidInvoice");
}

billing::SessionAnswer TMoneyServiceClient::CompleteSession(const billing::SessionRequest &request)
{
    return read<billing::SessionAnswer>(call("CompleteSession", billing::toJson(request)), "CompleteSession");
}

billing::SessionAnswer TMoneyServiceClient::RedateSession(const billing::SessionRequest &request)
{
    return read<billing::SessionAnswer>(call("RedateSession", billing::toJson(request)), "RedateSession");
}

billing::SessionAnswer TMoneyServiceClient::EndCourse(const billing::CourseEndRequest &request)
{
    return read<billing::SessionAnswer>(call("EndCourse", billing::toJson(request)), "EndCourse");
}

billing::InvoiceSaveAnswer SaveInvoice(const billing::InvoiceSaveRequest &request)
{
    return TMoneyServiceClient(connection()).SaveInvoice(request);
}

billing::InvoiceCloseAnswer CloseInvoice(const billing::InvoiceCloseRequest &request)
{
    return TMoneyServiceClient(connection()).CloseInvoice(request);
}

finance::VoucherSaveAnswer SaveVoucher(const finance::VoucherSaveRequest &request)
{
    return TMoneyServiceClient(connection()).SaveVoucher(request);
}

billing::InvoiceVoidAnswer VoidInvoice(const billing::InvoiceVoidRequest &request)
{
    return TMoneyServiceClient(connection()).VoidInvoice(request);
}

QString MoneyAnswerText(finance::MoneyRefusal refusal, const QString &message, bool arabic)
{
    using finance::MoneyRefusal;
    if (refusal == MoneyRefusal::Failure || refusal == MoneyRefusal::BadRequest)
        return QStringLiteral("Error: ") + message;
    return finance::MoneyRefusalText(refusal, arabic);
}

billing::SessionAnswer CompleteSession(const billing::SessionRequest &request)
{
    return TMoneyServiceClient(connection()).CompleteSession(request);
}

billing::SessionAnswer RedateSession(const billing::SessionRequest &request)
{
    return TMoneyServiceClient(connection()).RedateSession(request);
}

billing::SessionAnswer EndCourse(const billing::CourseEndRequest &request)
{
    return TMoneyServiceClient(connection()).EndCourse(request);
}
