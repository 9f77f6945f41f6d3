// Remote calls of the client proxies, failures raised.
#include "ProxyCall.h"

#include "DataModule.h"
#include "RemoteCallError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace proxy {

remote::CallResult invoke(remote::RemoteConnection &connection, const QString &method,
                          const QVariantList &params)
{
    if (DM && DM->Conn() == &connection)
        DM->RestoreSession(); // a connection lost since the last call comes back logged in
    remote::CallResult r = connection.call(method, params);
    if (!r.ok)
        throw RemoteCallError(r.error.isEmpty() ? method + QStringLiteral(" failed") : r.error);
    return r;
}

remote::CallResult invokeSaveOnce(remote::RemoteConnection &connection, const QString &method, QVariantList params)
{
    QJsonObject body = QJsonDocument::fromJson(params.value(0).toString().toUtf8()).object();
    body.insert(QStringLiteral("requestId"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (params.isEmpty())
        params.append(QVariant());
    params[0] = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    try {
        return invoke(connection, method, params);
    } catch (const RemoteCallError &) {
        // The save may have been made: only its answer is known lost.
        return invoke(connection, method, params);
    }
}

} // namespace proxy
