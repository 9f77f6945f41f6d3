// TReservationService's methods over table Reservations.
#include "server/services/patients/ReservationService.h"

#include "server/services/DataOperation.h"
#include "server/core/ServerCalendar.h"
#include "server/security/UserRights.h"
#include "common/ProgramLog.h"
#include "common/ReservationSave.h"
#include "platform/base/Currency.h"
#include "platform/remote/Call.h"
#include "platform/remote/Session.h"

#include <QJsonDocument>

using remote::Call;

namespace {

const QString screenKey = QStringLiteral("Reservations_Day");
// Takes its four parameters in the order keyOf() lists them, so a change to one needs the same
// change in the other. Further conditions go behind this text, their values behind keyOf()'s.
const QString keyWhere = QStringLiteral("Clinic_id = ? And Doctor_id = ? And Trans_date = ? And Trans_time = ?");

// Patient and booking numbers are bound as Currency made from raw units, so 1 here is one unit and
// not a whole amount. WriteTransaction::MoneyOf(...).units() is the way back.
QVariant money(qint64 units)
{
    return QVariant::fromValue(Currency::fromUnits(units));
}

QVariantList keyOf(const ReservationRow &r)
{
    return {r.clinicId, r.doctorId, r.transDate, r.transTime};
}

// Each operation hands its work to answer(), which runs it as one transaction and turns the
// outcome into a ReservationAnswer. A check that fails goes through refuseIf(), and the lines
// after it count on not being reached then.
class Reservations : public DataOperation
{
public:
    using DataOperation::DataOperation;

    // Saves the reservation; under a request id, once (SaveRequests).
    ReservationAnswer Save(const ReservationSaveRequest &request, const std::optional<SaveRequestKey> &key)
    {
        return answer(key, [&](ReservationAnswer &a) {
            const ReservationRow &row = request.row;
            const ReservationLookups lookups{
                [this](int doctor) {
                    return exists(QStringLiteral("Select 1 From Doctors Where Doctor_id = ?"), {doctor});
                },
                [this](qint64 cust) {
                    return exists(QStringLiteral("Select 1 From Customers Where Cust_id = ?"), {money(cust)});
                },
                [this](int doctor, long long day, int time) {
                    return exists(QStringLiteral("Select 1 From Reservations Where ")
                                  + SlotCondition(doctor, day, time));
                },
            };
            refuseIf(ReservationChecks::CheckData(row, request.stored, lookups));
            // No day before the server's today nor time before its now, by
            // the real day the row's date names, as the screen refuses them.
            refuseIf(ReservationChecks::CheckWhen(row, request.stored, servercalendar::Now()));
            // In the order of both column lists below: the insert adds the booking number as its
            // eighth value, the update adds the four of the old key, eleven in all.
            const QVariantList values{row.clinicId,      row.doctorId, row.transDate, row.transTime,
                                      money(row.custId), row.statusId, row.iAdjust};
            if (!request.stored) {
                const QVariant top = scalar(QStringLiteral("Select Max(Booking_Id) From Reservations"));
                // Max over an empty table is NULL, which starts the numbers at 1; with 57 units as
                // the largest, the new booking gets 58.
                a.bookingId = (top.isNull() ? 0 : WriteTransaction::MoneyOf(top).units()) + 1;
                run(QStringLiteral("Insert Into Reservations (Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id, "
                                   "Status_id, iAdjust, Booking_Id) Values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    values + QVariantList{money(a.bookingId)});
            } else {
                // The row as the screen read it: moved, deleted or given
                // another patient or status by another user meanwhile, it
                // is no longer found and the save is refused.
                const ReservationRow &read = *request.stored;
                const QVariant booking = scalar(QStringLiteral("Select Booking_Id From Reservations Where ") + keyWhere
                                                    + QStringLiteral(" And Cust_id = ? And Status_id = ?"),
                                                keyOf(read) + QVariantList{money(read.custId), read.statusId});
                if (!booking.isValid())
                    refuseIf(ReservationRefusal::Missing);
                // Read for the answer alone: the update leaves Booking_Id as it is, so a moved
                // reservation keeps its number.
                a.bookingId = WriteTransaction::MoneyOf(booking).units();
                // Set takes the new values and Where the key as it was read: a reservation moved
                // from doctor 3 to doctor 5 is looked for under 3 and written with 5.
                run(QStringLiteral(
                        "Update Reservations Set Clinic_id = ?, Doctor_id = ?, Trans_date = ?, Trans_time = ?, "
                        "Cust_id = ?, Status_id = ?, iAdjust = ? Where ")
                        + keyWhere,
                    values + keyOf(*request.stored));
            }
            a.changed = 1;
        });
    }

    ReservationAnswer Delete(const ReservationRow &row)
    {
        return answer([&](ReservationAnswer &a) {
            // A row already gone is no refusal: nothing matches, and the answer carries 0 rows.
            a.changed = int(run(QStringLiteral("Delete From Reservations Where ") + keyWhere, keyOf(row)).rowsAffected);
        });
    }

private:
    template <typename F>
    ReservationAnswer answer(F &&body)
    {
        return answer(std::nullopt, std::forward<F>(body));
    }
    template <typename F>
    ReservationAnswer answer(const std::optional<SaveRequestKey> &key, F &&body)
    {
        // Cleared first, so that a refusal left by an earlier operation on the same object is not
        // reported for this one.
        m_refusal = ReservationRefusal::None;
        ReservationAnswer a;
        bool replayed = false;
        // The second function turns the answer the body has filled into the record kept under the
        // request id; the third puts such a record back into `a` when the id was answered before.
        const bool done = inTransactionOnce(
            key, [&] { body(a); }, [&] { return QJsonDocument::fromJson(ToJson(a).toUtf8()).object(); },
            [&](const QJsonObject &stored) {
                a = ReservationAnswerFromJson(QString::fromUtf8(QJsonDocument(stored).toJson()));
            },
            &replayed);
        if (done || replayed)
            return a;
        // From here on `a` is dropped, since the body may have given it a booking number before a
        // later statement failed. A set m_refusal means a check said no; otherwise the reason is
        // the text in m_error.
        if (m_refusal != ReservationRefusal::None)
            return ReservationAnswer::refused(m_refusal);
        return ReservationAnswer::refused(ReservationRefusal::Failure, m_error);
    }

    void refuseIf(ReservationRefusal r)
    {
        if (r == ReservationRefusal::None)
            return;
        // Noted before refuse(), which is handed only the text: answer() takes the kind of refusal
        // from this field afterwards.
        m_refusal = r;
        refuse(ReservationChecks::Message(r, false));
    }

    ReservationRefusal m_refusal = ReservationRefusal::None;
};

// The right is asked before the database, so a user without it gets NoPermission even when no
// connection can be had. Refusals too become the call's result as JSON rather than failing the
// call; of them only Failure is logged.
template <typename F>
void serve(Call &call, const char *method, const QString &action, F &&body)
{
    ReservationAnswer a;
    QString error;
    sql::SqlConnection *db = nullptr;
    if (!UserRights::Allows(call.session().user(), screenKey, action))
        a = ReservationAnswer::refused(ReservationRefusal::NoPermission);
    else if (!(db = call.session().database(&error)))
        a = ReservationAnswer::refused(ReservationRefusal::Failure, error);
    else {
        Reservations op(*db);
        a = body(op);
    }
    if (a.refusal == ReservationRefusal::Failure)
        AppendLog(QLatin1String(method) + QLatin1Char(':') + a.message);
    call.setResult(ToJson(a));
}

// The row a delete names; fails the call when unreadable.
std::optional<ReservationRow> rowArgument(Call &call, const char *method)
{
    QString why;
    const std::optional<ReservationRow> row = ReservationRowFromJson(call.argText(0), &why);
    if (!row)
        call.fail(QLatin1String(method) + QStringLiteral(": the reservation cannot be read: ") + why);
    return row;
}

} // namespace

void TReservationService::SaveReservation(Call &call)
{
    QString text = call.argText(0);
    std::optional<SaveRequestKey> key;
    if (const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8()); document.isObject()) {
        QJsonObject body = document.object();
        QString why;
        if (!SaveRequests::Take(&body, QStringLiteral("TReservationService.SaveReservation"), call.session().user().id,
                                &key, &why)) {
            call.fail(QStringLiteral("SaveReservation: ") + why);
            return;
        }
        // Take() works on the parsed body, so the request is read from what it left there. Text
        // that is no JSON object skips this block, has no key and goes unchanged to the parse
        // below.
        text = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    QString why;
    const std::optional<ReservationSaveRequest> r = ReservationSaveRequestFromJson(text, &why);
    if (!r) {
        call.fail(QStringLiteral("SaveReservation: the reservation cannot be read: ") + why);
        return;
    }
    // The same r->stored that picks the right also picks insert or update in Save, so a user
    // holding Add alone cannot change a stored row.
    serve(call, "SaveReservation", r->stored ? QStringLiteral("Edit") : QStringLiteral("Add"),
          [&](Reservations &op) { return op.Save(*r, key); });
}

void TReservationService::DeleteReservation(Call &call)
{
    if (const std::optional<ReservationRow> row = rowArgument(call, "DeleteReservation"))
        serve(call, "DeleteReservation", QStringLiteral("Delete"), [&](Reservations &op) { return op.Delete(*row); });
}

void TReservationService::Publish(remote::ServerClassRegistry &registry)
{
    using remote::in;
    const auto T = remote::ValueType::Text;
    auto spec = remote::ServerClassInfo::of<TReservationService>(QStringLiteral("TReservationService"));
    // One text in, read as argText(0), and one text out, the JSON that serve() sets.
    spec.method(QStringLiteral("SaveReservation"), {in(T)}, T, &TReservationService::SaveReservation)
        .method(QStringLiteral("DeleteReservation"), {in(T)}, T, &TReservationService::DeleteReservation);
    registry.add(std::move(spec));
}
