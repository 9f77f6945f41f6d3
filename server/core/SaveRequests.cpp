// The record of the saves clients asked for by request id.
#include "server/core/SaveRequests.h"

#include "platform/base/JsonTree.h"
#include "platform/base/JsonWriter.h"
#include "platform/sql/SqlConnection.h"
#include "server/core/WriteTransaction.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>

namespace SaveRequests {

namespace {

// QJsonObject keeps its keys sorted, so two bodies that differ only in key order or spacing give
// the same bytes, and so the same hash.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

// A request without an id is no error: the answer is true and *key stays empty. False is kept for
// an id that is present but unusable.
bool Take(QJsonObject *request, const QString &method, qint64 userId, std::optional<SaveRequestKey> *key,
          QString *error)
{
    key->reset();
    const QString name = QLatin1String(IdField);
    if (!request->contains(name))
        return true;
    const QJsonValue field = request->value(name);
    // Anything but a string, a malformed text and the all-zero UUID end up as the null UUID and
    // are refused alike.
    const QUuid uuid = field.isString() ? QUuid::fromString(field.toString()) : QUuid();
    if (uuid.isNull()) {
        *error = QStringLiteral("requestId is no UUID text");
        return false;
    }
    // The id goes before the hash is made, so the hash covers only what is to be saved.
    request->remove(name);
    SaveRequestKey k;
    // Braces and upper case are accepted on input but not kept, so every spelling of one UUID
    // leads to the same record.
    k.requestId = uuid.toString(QUuid::WithoutBraces);
    k.method = method;
    k.userId = userId;
    k.bodyHash = QCryptographicHash::hash(compact(*request), QCryptographicHash::Sha256).toHex();
    *key = std::move(k);
    return true;
}

bool Take(const JsonTree &tree, int object, const QString &method, qint64 userId, std::optional<SaveRequestKey> *key,
          QString *error)
{
    key->reset();
    const int field = tree.member(object, QLatin1StringView(IdField));
    if (field < 0)
        return true;
    const QUuid uuid = tree.kind(field) == JsonTree::Kind::String ? QUuid::fromString(tree.text(field)) : QUuid();
    if (uuid.isNull()) {
        *error = QStringLiteral("requestId is no UUID text");
        return false;
    }
    QByteArray body;
    JsonWriter out(&body);
    // The tree is const, so the id cannot be taken out as in the other form; its index is handed
    // to the writer instead.
    tree.writeCompact(object, out, field);
    SaveRequestKey k;
    k.requestId = uuid.toString(QUuid::WithoutBraces);
    k.method = method;
    k.userId = userId;
    k.bodyHash = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    *key = std::move(k);
    return true;
}

bool TakeFromRow(QString *rowText, QJsonObject others, const QString &method, qint64 userId,
                 std::optional<SaveRequestKey> *key, QString *error)
{
    key->reset();
    const QJsonDocument document = QJsonDocument::fromJson(rowText->toUtf8());
    const QString name = QLatin1String(IdField);
    // Text that is no JSON object passes untouched and without a key, just as a row without an id
    // does.
    if (!document.isObject() || !document.object().contains(name))
        return true;
    QJsonObject row = document.object();
    // The id moves from the row to the top level, where Take looks for it. The row is nested
    // beside the other fields, so the hash covers both, and *rowText is replaced only after Take
    // succeeds.
    others.insert(name, row.take(name));
    others.insert(QStringLiteral("row"), row);
    if (!Take(&others, method, userId, key, error))
        return false;
    *rowText = QString::fromUtf8(compact(row));
    return true;
}

std::optional<QJsonObject> Stored(WriteTransaction &tx, const SaveRequestKey &key, bool *reused)
{
    *reused = false;
    const sql::SqlConnection::TrustedScope trusted(tx.connection());
    const sql::SqlResult r =
        tx.exec(QStringLiteral("Select Method, User_id, Body_hash, Answer From Save_Requests Where Request_id = ?"),
                {key.requestId});
    if (r.rows.isEmpty())
        return std::nullopt;
    const auto &row = r.rows.first();
    // The same id counts as a repeat only with the same method, user and body. Any difference sets
    // *reused, which tells this nullopt from that of an id not seen yet.
    if (row.value(0).toString() != key.method || row.value(1).toLongLong() != key.userId
        || row.value(2).toString().toLatin1() != key.bodyHash) {
        *reused = true;
        return std::nullopt;
    }
    const QJsonDocument answer = QJsonDocument::fromJson(row.value(3).toString().toUtf8());
    // An unreadable answer must fail, since an empty object would pass for the answer of a
    // finished save.
    if (!answer.isObject())
        WriteTransaction::fail(QStringLiteral("The stored answer of request %1 cannot be read").arg(key.requestId));
    return answer.object();
}

std::optional<QJsonObject> Answered(WriteTransaction &tx, const SaveRequestKey &key)
{
    bool reused = false;
    std::optional<QJsonObject> stored = Stored(tx, key, &reused);
    // For callers that treat a reused id as a failure of the whole transaction; what is left is
    // the stored answer, or nullopt for a new request.
    if (reused)
        WriteTransaction::fail(ReusedText(key.requestId));
    return stored;
}

void Record(WriteTransaction &tx, const SaveRequestKey &key, const QJsonObject &answer)
{
    Record(tx, key, compact(answer));
}

void Record(WriteTransaction &tx, const SaveRequestKey &key, const QByteArray &answerText)
{
    const sql::SqlConnection::TrustedScope trusted(tx.connection());
    const qint64 at = now();
    // Each new record clears the expired ones, and an id cleared here counts as new again. The
    // cast keeps the product of days and 86400 seconds in 64 bits.
    tx.exec(QStringLiteral("Delete From Save_Requests Where Saved_at < ?"), {at - qint64(KeepDays) * 86400});
    // Written through the caller's transaction, so the answer is kept or dropped together with the
    // save it belongs to.
    tx.exec(
        QStringLiteral("Insert Into Save_Requests (Request_id, Method, User_id, Body_hash, Answer, Saved_at) "
                       "Values (?, ?, ?, ?, ?, ?)"),
        {key.requestId, key.method, key.userId, QString::fromLatin1(key.bodyHash), QString::fromUtf8(answerText), at});
}

QString ReusedText(const QString &requestId)
{
    return QStringLiteral("The request id %1 was already used for another request").arg(requestId);
}

bool IsRecordTable(const QString &table)
{
    // SQLite ignores case in table names, so the comparison must as well.
    return table.compare(QLatin1String(Table), Qt::CaseInsensitive) == 0;
}

} // namespace SaveRequests
