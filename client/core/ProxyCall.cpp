// Remote calls of the client proxies, failures raised.
#include "ProxyCall.h"

#include "DataModule.h"
#include "RemoteCallError.h"
#include "SaveUnanswered.h"
#include "toolkit/core/VelLanguage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QUuid>

#include <map>

namespace proxy {

namespace {

// The saves whose answers were lost twice, by method: the parameters as the
// caller gave them and the id they went under.
struct Unanswered {
    QVariantList params;
    QString id;
};
QMutex unansweredMutex;
std::map<QString, Unanswered> unanswered;

} // namespace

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
    if (params.isEmpty())
        params.append(QVariant());
    const QVariantList given = params;
    QString id;
    {
        QMutexLocker lock(&unansweredMutex);
        const auto it = unanswered.find(method);
        if (it != unanswered.end() && it->second.params == given)
            id = it->second.id; // the same save pressed again: under the same id
        unanswered.erase(method);
    }
    if (id.isEmpty())
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonObject body = QJsonDocument::fromJson(params[0].toString().toUtf8()).object();
    body.insert(QStringLiteral("requestId"), id);
    params[0] = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    try {
        return invoke(connection, method, params);
    } catch (const RemoteCallError &) {
        // The save may have been made: only its answer is known lost.
    }
    try {
        return invoke(connection, method, params);
    } catch (const RemoteCallError &) {
        QMutexLocker lock(&unansweredMutex);
        unanswered[method] = Unanswered{given, id};
        // A closed connection lost the answer; an open one carried the server's refusal, raised as it came.
        if (!connection.isOpen())
            throw SaveUnanswered(UnansweredSaveText(Vel::AppRightToLeft()));
        throw;
    }
}

} // namespace proxy
