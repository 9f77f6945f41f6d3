// The record of the saves clients asked for by request id, so that a save
// sent again because its answer was lost happens once. A client puts a UUID
// text in the request's field "requestId"; the server keeps, in the save's
// own transaction, the id with the method, the user, a hash of the rest of
// the request and the answer (table Save_Requests). The same id sent again
// by the same user for the same request is answered from that record and
// writes nothing; an id reused for another request or by another user is
// refused. Records older than KeepDays days are removed as new ones are made.
// A refused or failed save keeps no record: it wrote nothing, so sending it
// again is safe.
//
// Only the server's own statements touch the table: they run trusted, and
// the guard of the session connections refuses it to every other statement.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

class JsonTree;
class WriteTransaction;

namespace sql {
class SqlConnection;
}

struct SaveRequestKey
{
    QString requestId; // the client's UUID text, in lower case without braces
    QString method; // "TMoneyService.SaveVoucher"
    qint64 userId = 0;
    QByteArray bodyHash; // SHA-256 (hex) of the request without its id
};

namespace SaveRequests {

inline constexpr int KeepDays = 7;
inline constexpr const char *Table = "Save_Requests";
inline constexpr const char *IdField = "requestId";

// Takes the field "requestId" out of *request and answers the key of the
// save; std::nullopt when the request carries none. False and *error when
// the field is there but is no UUID text.
bool Take(QJsonObject *request, const QString &method, qint64 userId, std::optional<SaveRequestKey> *key,
          QString *error);

// As Take, for a request read into `tree` (its object `object`), which
// keeps the id's member: the request's own fields never include it.
bool Take(const JsonTree &tree, int object, const QString &method, qint64 userId, std::optional<SaveRequestKey> *key,
          QString *error);

// As Take, for a save whose id travels inside a JSON row (*rowText) beside
// the call's other parameters (`others`, by name): the id is taken out of
// the row and the key made of the row and `others` together, so the same id
// sent with another row or other parameters is another request. A text that
// is no JSON object is left to the row's own reading.
bool TakeFromRow(QString *rowText, QJsonObject others, const QString &method, qint64 userId,
                 std::optional<SaveRequestKey> *key, QString *error);

// Inside the save's transaction: the answer stored for the key's id, when it
// has one. An id whose record belongs to another request or user sets
// *reused and answers nothing. Throws WriteTransaction::Failure when the
// record cannot be read.
std::optional<QJsonObject> Stored(WriteTransaction &tx, const SaveRequestKey &key, bool *reused);

// As Stored, for a save that refuses an id used for another request with
// ReusedText (WriteTransaction::Failure).
std::optional<QJsonObject> Answered(WriteTransaction &tx, const SaveRequestKey &key);

// Inside the save's transaction, after the save: records the answer and
// removes the records older than KeepDays days. Throws
// WriteTransaction::Failure when the record cannot be written (the save is
// then rolled back with it).
void Record(WriteTransaction &tx, const SaveRequestKey &key, const QJsonObject &answer);
// The same with the answer's JSON text (compact, UTF-8), as it is kept.
void Record(WriteTransaction &tx, const SaveRequestKey &key, const QByteArray &answerText);

// The refusal text of an id used for another request or by another user.
QString ReusedText(const QString &requestId);

// The table's name as the guard compares it.
bool IsRecordTable(const QString &table);

} // namespace SaveRequests
