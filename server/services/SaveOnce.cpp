// Saves made once under their request id.
#include "server/services/SaveOnce.h"

#include "platform/remote/Call.h"
#include "platform/remote/Session.h"
#include "platform/remote/WireValue.h"
#include "server/core/SaveRequests.h"
#include "server/security/UserRights.h"
#include "server/core/WriteTransaction.h"

#include <QJsonArray>
#include <QJsonObject>

using remote::Call;

namespace SaveOnce {

namespace {

const QString argumentsField = QStringLiteral("arguments");
const QString resultField = QStringLiteral("result");

// The arguments [from, to) as they travel, types kept, for the request's hash.
QJsonArray argumentsOf(const Call &call, int from, int to)
{
    QJsonArray list;
    for (int i = from; i < to; ++i)
        list.append(remote::encodeValue(call.arg(i)));
    return list;
}

// The request id of the call, taken out of where it travels; false with
// *error when one is there but is no UUID text.
bool takeKey(Call &call, const QString &method, IdIn where, std::optional<SaveRequestKey> *key, QString *error)
{
    const qint64 user = call.session().user().id;
    const int count = call.argCount();
    if (where == IdIn::Row) {
        QString row = call.argText(0);
        if (!SaveRequests::TakeFromRow(&row, {{argumentsField, argumentsOf(call, 1, count)}}, method, user, key, error))
            return false;
        if (*key)
            call.setArg(0, row);
        return true;
    }
    const QVariant id = call.arg(count - 1);
    if (!id.isValid()) // left out, or sent as null
        return true;
    QJsonObject request{{QLatin1String(SaveRequests::IdField), id.toString()},
                        {argumentsField, argumentsOf(call, 0, count - 1)}};
    return SaveRequests::Take(&request, method, user, key, error);
}

// Whether the user holds Add or Edit on one of the keys.
bool maySave(const Call &call, const QStringList &screenKeys)
{
    const remote::SessionUser user = call.session().user();
    for (const QString &key : screenKeys) {
        if (UserRights::Allows(user, key, QStringLiteral("Add"))
            || UserRights::Allows(user, key, QStringLiteral("Edit")))
            return true;
    }
    return false;
}

void replay(Call &call, const QJsonObject &stored)
{
    QVariant result;
    QString why;
    if (!remote::decodeValue(stored.value(resultField), &result, &why))
        WriteTransaction::fail(QStringLiteral("The stored answer cannot be read: ") + why);
    call.setResult(result);
}

} // namespace

void Serve(Call &call, const QString &method, IdIn where, const QStringList &screenKeys,
           const std::function<void()> &serve)
{
    std::optional<SaveRequestKey> key;
    QString error;
    if (!takeKey(call, method, where, &key, &error))
        return call.fail(method + QStringLiteral(": ") + error);
    // A user who may make no save of the screen is refused in the method's
    // own words before his id is looked up, whoever used it.
    if (!key || !maySave(call, screenKeys))
        return serve();
    sql::SqlConnection *db = call.session().database(&error);
    if (!db)
        return serve(); // which answers the database's failure as the method does
    WriteTransaction tx(*db, WriteTransaction::Scope::Enclosing);
    if (!tx.ok())
        return call.fail(tx.beginError());
    try {
        if (const std::optional<QJsonObject> stored = SaveRequests::Answered(tx, *key))
            return replay(call, *stored); // answered before: the transaction ends writing nothing
        serve();
        if (call.failed() || !tx.innerCommitted() || tx.innerRolledBack())
            return; // refused or failed: nothing of it stays, and no record
        SaveRequests::Record(tx, *key, {{resultField, remote::encodeValue(call.result())}});
    } catch (const WriteTransaction::Failure &f) {
        return call.fail(f.message);
    }
    if (!tx.commit(&error))
        call.fail(error);
}

} // namespace SaveOnce
