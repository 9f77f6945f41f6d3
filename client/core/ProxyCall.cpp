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
// caller gave them, the key that knows the same save again (empty: the
// parameters) and the id they went under.
struct Unanswered
{
    QVariantList params;
    QByteArray sameSave;
    QString id;
};
QMutex unansweredMutex;
std::map<QString, Unanswered> unanswered;

// The call's answer, the session logged in again first when the connection
// was lost since the last call; raises nothing.
remote::CallResult attempt(remote::RemoteConnection &connection, const QString &method, const QVariantList &params)
{
    if (DM && DM->Conn() == &connection)
        DM->RestoreSession(); // a connection lost since the last call comes back logged in
    return connection.call(method, params);
}

[[noreturn]] void raise(const remote::CallResult &r, const QString &method)
{
    throw RemoteCallError(r.error.isEmpty() ? method + QStringLiteral(" failed") : r.error);
}

} // namespace

remote::CallResult invoke(remote::RemoteConnection &connection, const QString &method, const QVariantList &params)
{
    remote::CallResult r = attempt(connection, method, params);
    if (!r.ok)
        raise(r, method);
    return r;
}

remote::CallResult invokeSaveOnce(remote::RemoteConnection &connection, const QString &method, QVariantList params,
                                  RequestIdIn where, const QByteArray &sameSave)
{
    if (where == RequestIdIn::FirstParameter && params.isEmpty())
        params.append(QVariant());
    QString id;
    {
        QMutexLocker lock(&unansweredMutex);
        const auto it = unanswered.find(method);
        if (it != unanswered.end()
            && (sameSave.isEmpty() ? it->second.params == params : it->second.sameSave == sameSave)) {
            // The same save pressed again: as it went then, under the same id.
            params = it->second.params;
            id = it->second.id;
        }
        unanswered.erase(method);
    }
    const QVariantList given = params;
    if (id.isEmpty())
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (where == RequestIdIn::LastParameter) {
        params.append(id);
    } else {
        QJsonObject body = QJsonDocument::fromJson(params[0].toString().toUtf8()).object();
        body.insert(QStringLiteral("requestId"), id);
        params[0] = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    // A first failure may have lost only the answer of a save that was made: it goes again under its id.
    remote::CallResult r = attempt(connection, method, params);
    if (!r.ok)
        r = attempt(connection, method, params);
    if (r.ok)
        return r;
    {
        QMutexLocker lock(&unansweredMutex);
        unanswered[method] = Unanswered{given, sameSave, id};
    }
    // A closed connection or an HTTP request with no answer lost the answer; an answer carried the server's refusal.
    if (!r.answered || !connection.isOpen())
        throw SaveUnanswered(UnansweredSaveText(Vel::AppRightToLeft()));
    raise(r, method);
}

} // namespace proxy
