// The reservation service's requests and answers as JSON.
#include "common/ReservationSave.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject rowObject(const ReservationRow &r)
{
    return QJsonObject{
        {QStringLiteral("Booking_Id"), double(r.bookingId)}, {QStringLiteral("Clinic_id"), r.clinicId},
        {QStringLiteral("Doctor_id"), r.doctorId},           {QStringLiteral("Trans_date"), r.transDate},
        {QStringLiteral("Trans_time"), r.transTime},         {QStringLiteral("Cust_id"), double(r.custId)},
        {QStringLiteral("Status_id"), r.statusId},           {QStringLiteral("iAdjust"), r.iAdjust}};
}

std::optional<ReservationRow> rowOf(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    for (const char *name : {"Clinic_id", "Doctor_id", "Trans_date", "Trans_time", "Cust_id", "Status_id"})
        if (!o.value(QLatin1String(name)).isDouble())
            return std::nullopt;
    ReservationRow r;
    r.bookingId = qint64(o.value(QStringLiteral("Booking_Id")).toDouble());
    r.clinicId = o.value(QStringLiteral("Clinic_id")).toInt();
    r.doctorId = o.value(QStringLiteral("Doctor_id")).toInt();
    r.transDate = o.value(QStringLiteral("Trans_date")).toInt();
    r.transTime = o.value(QStringLiteral("Trans_time")).toInt();
    r.custId = qint64(o.value(QStringLiteral("Cust_id")).toDouble());
    r.statusId = o.value(QStringLiteral("Status_id")).toInt();
    r.iAdjust = o.value(QStringLiteral("iAdjust")).toInt();
    return r;
}

QJsonObject objectOf(const QString &json)
{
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

std::optional<ReservationRow> ReservationRowFromJson(const QString &json)
{
    return rowOf(objectOf(json));
}

QString ToJson(const ReservationSaveRequest &request)
{
    QJsonObject o{{QStringLiteral("row"), rowObject(request.row)}};
    if (request.stored)
        o.insert(QStringLiteral("stored"), rowObject(*request.stored));
    return text(o);
}

std::optional<ReservationSaveRequest> ReservationSaveRequestFromJson(const QString &json)
{
    const QJsonObject o = objectOf(json);
    const std::optional<ReservationRow> row = rowOf(o.value(QStringLiteral("row")));
    if (!row)
        return std::nullopt;
    ReservationSaveRequest r;
    r.row = *row;
    if (o.contains(QStringLiteral("stored"))) {
        r.stored = rowOf(o.value(QStringLiteral("stored")));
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
    a.refusal = r >= 0 && r <= int(ReservationRefusal::NoDay) ? ReservationRefusal(r) : ReservationRefusal::Failure;
    a.bookingId = qint64(o.value(QStringLiteral("booking")).toDouble());
    a.changed = o.value(QStringLiteral("changed")).toInt();
    a.message = o.value(QStringLiteral("message")).toString();
    return a;
}

QString ReservationAnswerText(const ReservationAnswer &answer, bool arabic)
{
    if (answer.refusal == ReservationRefusal::Failure)
        return QStringLiteral("Error: ") + answer.message;
    return ReservationChecks::Message(answer.refusal, arabic);
}
