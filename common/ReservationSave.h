// What the client sends to the server's TReservationService and what it
// answers, as JSON texts. A save carries the row and, for a stored row, its
// key as it was read; a new row is numbered by the server.
#pragma once

#include "common/ReservationChecks.h"

#include <QString>
#include <optional>

struct ReservationSaveRequest
{
    ReservationRow row;
    std::optional<ReservationRow> stored; // none for a new reservation
};

struct ReservationAnswer
{
    ReservationRefusal refusal = ReservationRefusal::None;
    qint64 bookingId = 0; // the saved row's booking number
    int changed = 0; // rows a delete removed
    QString message; // the database's text of a Failure

    bool ok() const { return refusal == ReservationRefusal::None; }
    static ReservationAnswer refused(ReservationRefusal r, const QString &message = {})
    {
        ReservationAnswer a;
        a.refusal = r;
        a.message = message;
        return a;
    }
};

QString ReservationRowToJson(const ReservationRow &row);
// A row's numbers are whole JSON numbers, the adjustment among them: a text,
// a fraction, true or null makes the row unreadable (none, the first such
// field named in *why).
std::optional<ReservationRow> ReservationRowFromJson(const QString &json, QString *why = nullptr);
QString ToJson(const ReservationSaveRequest &request);
std::optional<ReservationSaveRequest> ReservationSaveRequestFromJson(const QString &json, QString *why = nullptr);
QString ToJson(const ReservationAnswer &answer);
// An answer the client cannot read is a Failure carrying the text.
ReservationAnswer ReservationAnswerFromJson(const QString &json);
// What the user is shown of a refused answer: its message, or "Error: " and
// the database's text.
QString ReservationAnswerText(const ReservationAnswer &answer, bool arabic);
