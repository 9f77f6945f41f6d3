// The reservation service's requests and answers as JSON.
#include "common/ReservationSave.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// Turns reservation rows, save requests and answers into compact JSON texts and back. Rows go
// through one pair of converters, rowObject and rowOf, so a field name has to be spelled alike in
// both. Reading a row is strict: wholeOf checks each number, and one bad field makes the whole row
// unreadable. Reading an answer is lenient and ends in a Failure when the text holds no refusal
// number.
QJsonObject rowObject(const ReservationRow &r)
{
    // The two 64-bit numbers travel as doubles, which hold whole numbers exactly up to 2^53, the
    // limit rowOf sets for them.
    return QJsonObject{
        {QStringLiteral("Booking_Id"), double(r.bookingId)}, {QStringLiteral("Clinic_id"), r.clinicId},
        {QStringLiteral("Doctor_id"), r.doctorId},           {QStringLiteral("Trans_date"), r.transDate},
        {QStringLiteral("Trans_time"), r.transTime},         {QStringLiteral("Cust_id"), double(r.custId)},
        {QStringLiteral("Status_id"), r.statusId},           {QStringLiteral("iAdjust"), r.iAdjust}};
}

// A whole number of at most `limit`, or none with the reason in *why: a
// text, a fraction, true or null is not one.
std::optional<qint64> wholeOf(const QJsonObject &o, const char *name, double limit, QString *why)
{
    const QJsonValue v = o.value(QLatin1String(name));
    const double d = v.toDouble();
    if (v.isDouble() && d == std::trunc(d) && std::fabs(d) <= limit)
        return qint64(d);
    // Keeps the first reason, so a later bad field does not overwrite it.
    if (why && why->isEmpty())
        *why = QStringLiteral("the field \"%1\" %2")
                   .arg(QLatin1String(name),
                        v.isUndefined() ? QStringLiteral("is missing") : QStringLiteral("is not a whole number"));
    return std::nullopt;
}

std::optional<ReservationRow> rowOf(const QJsonValue &v, QString *why)
{
    if (!v.isObject()) {
        if (why)
            *why = QStringLiteral("the reservation is not an object");
        return std::nullopt;
    }
    const QJsonObject o = v.toObject();
    constexpr double intLimit = 2147483647.0;
    constexpr double keyLimit = 9007199254740992.0; // whole numbers a double carries exactly
    QString reason;
    ReservationRow r;
    // A bad field reads as 0 and leaves its reason behind. The row must not be used until the test
    // of reason below has passed.
    const auto whole = [&](const char *name, double limit) { return wholeOf(o, name, limit, &reason).value_or(0); };
    // The booking number may be left out and then stays 0, but when present it has to be a whole
    // number like the others.
    if (o.contains(QStringLiteral("Booking_Id")))
        r.bookingId = whole("Booking_Id", keyLimit);
    r.clinicId = int(whole("Clinic_id", intLimit));
    r.doctorId = int(whole("Doctor_id", intLimit));
    r.transDate = int(whole("Trans_date", intLimit));
    r.transTime = int(whole("Trans_time", intLimit));
    r.custId = whole("Cust_id", keyLimit);
    r.statusId = int(whole("Status_id", intLimit));
    // The adjustment the date was typed under: a row read with another one
    // would land on another day, so nothing stands in for a wrong one.
    r.iAdjust = int(whole("iAdjust", intLimit));
    if (!reason.isEmpty()) {
        if (why)
            *why = reason;
        return std::nullopt;
    }
    return r;
}

QJsonObject objectOf(const QString &json)
{
    // Text that is not JSON, or an array at the top, gives an empty object. Read as a row, it ends
    // with the reason that Clinic_id is missing.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QString text(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

QString ReservationRowToJson(const ReservationRow &row)
{
    return text(rowObject(row));
}

std::optional<ReservationRow> ReservationRowFromJson(const QString &json, QString *why)
{
    return rowOf(objectOf(json), why);
}

QString ToJson(const ReservationSaveRequest &request)
{
    QJsonObject o{{QStringLiteral("row"), rowObject(request.row)}};
    if (request.stored)
        o.insert(QStringLiteral("stored"), rowObject(*request.stored));
    return text(o);
}

std::optional<ReservationSaveRequest> ReservationSaveRequestFromJson(const QString &json, QString *why)
{
    const QJsonObject o = objectOf(json);
    const std::optional<ReservationRow> row = rowOf(o.value(QStringLiteral("row")), why);
    if (!row)
        return std::nullopt;
    ReservationSaveRequest r;
    r.row = *row;
    // An absent stored row means a new reservation. One that is present but unreadable, null
    // included, refuses the whole request, because dropping it would pass an edit off as a new
    // reservation.
    if (o.contains(QStringLiteral("stored"))) {
        r.stored = rowOf(o.value(QStringLiteral("stored")), why);
        if (!r.stored)
            return std::nullopt;
    }
    return r;
}

QString ToJson(const ReservationAnswer &answer)
{
    return text(QJsonObject{{QStringLiteral("refusal"), int(answer.refusal)},
                            {QStringLiteral("booking"), double(answer.bookingId)},
                            {QStringLiteral("changed"), answer.changed},
                            {QStringLiteral("message"), answer.message}});
}

ReservationAnswer ReservationAnswerFromJson(const QString &json)
{
    const QJsonObject o = objectOf(json);
    if (!o.value(QStringLiteral("refusal")).isDouble())
        return ReservationAnswer::refused(ReservationRefusal::Failure, json);
    ReservationAnswer a;
    const int r = o.value(QStringLiteral("refusal")).toInt();
    // NoDay has the highest number, so this bound has to move when a refusal is added after it. A
    // 10 is kept, while 11 or -1 becomes Failure.
    a.refusal = r >= 0 && r <= int(ReservationRefusal::NoDay) ? ReservationRefusal(r) : ReservationRefusal::Failure;
    a.bookingId = qint64(o.value(QStringLiteral("booking")).toDouble());
    a.changed = o.value(QStringLiteral("changed")).toInt();
    a.message = o.value(QStringLiteral("message")).toString();
    return a;
}

QString ReservationAnswerText(const ReservationAnswer &answer, bool arabic)
{
    // Has to be handled before Message, which answers an empty text for Failure.
    if (answer.refusal == ReservationRefusal::Failure)
        return QStringLiteral("Error: ") + answer.message;
    return ReservationChecks::Message(answer.refusal, arabic);
}
