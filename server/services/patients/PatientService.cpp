// The patient-saving session class.
#include "server/services/patients/PatientService.h"

#include "common/ProgramLog.h"
#include "platform/base/Currency.h"
#include "platform/remote/Call.h"
#include "platform/remote/Session.h"
#include "server/services/patients/MedHistoryStore.h"
#include "server/services/patients/PatientStore.h"
#include "server/services/SaveOnce.h"
#include "server/security/UserRights.h"

#include <QJsonObject>

using remote::Call;
using remote::ValueType;

// Goes from the cheap checks to the database: request key, row, numbering, right, connection,
// save. A refusal does not fail the call; it leaves the zeros set at the start as the answer and
// the reason in m_errorMsg.
void TPatientService::SavePatient(Call &call)
{
    m_errorMsg.clear();
    call.setResult(QVariant::fromValue(Currency()));
    call.setArg(2, 0);
    // Returns nothing, which lets the void method leave with "return fail(...)" in one statement.
    const auto fail = [&](const QString &reason) {
        m_errorMsg = reason;
        AppendLog(QStringLiteral("SavePatient:") + reason);
    };
    QString why;
    // Kept as the plain number until it has been checked, since the caller can send a value that
    // is no FileNumbering.
    const qint64 numbering = call.argInt(1);
    QString rowText = call.argText(0);
    std::optional<SaveRequestKey> key;
    // The numbering is part of the request: the same id with another is refused.
    if (!SaveRequests::TakeFromRow(&rowText, {{QStringLiteral("numbering"), double(numbering)}},
                                   QStringLiteral("TPatientService.SavePatient"), call.session().user().id, &key, &why))
        return fail(why);
    const std::optional<patients::PatientRecord> record = patients::PatientRecordFromJson(rowText, &why);
    if (!record)
        return fail(why);
    // Must precede the choice of the screen key, where anything other than WithinFileType would
    // count as Cust_New, and the cast to FileNumbering in the call to Save.
    if (numbering != int(patients::FileNumbering::WithinFileType)
        && numbering != int(patients::FileNumbering::OverAllPatients))
        return fail(QStringLiteral("Unknown file numbering %1").arg(numbering));
    // The forms' own rights, asked again here: the editor numbers within the
    // file type, the new-patient form over all patients.
    const QString screenKey = numbering == int(patients::FileNumbering::WithinFileType) ? QStringLiteral("Cust_Edit")
                                                                                        : QStringLiteral("Cust_New");
    // Saving patient 57 from the editor asks for Edit of Cust_Edit; a new patient numbered over
    // all patients asks for Add of Cust_New.
    if (!UserRights::Allows(call.session().user(), screenKey,
                            record->Cust_id > 0 ? QStringLiteral("Edit") : QStringLiteral("Add")))
        return fail(QStringLiteral("You do not have permission to do this task"));
    sql::SqlConnection *db = call.session().database(&why);
    if (!db)
        return fail(why);
    PatientStore store(*db);
    const PatientStore::Saved saved =
        store.Save(*record, patients::FileNumbering(numbering), call.session().user().id, key);
    // New patient numbers are counted up from the mark and the largest in use, which leaves 0 free
    // as the sign of failure; the reason is then in the store.
    if (saved.custId == 0)
        return fail(store.error());
    call.setResult(QVariant::fromValue(Currency::fromUnits(saved.custId)));
    call.setArg(2, saved.fileId);
}

// A preview: nothing is reserved, so a patient saved in between can take the numbers shown, and
// the later save works them out again.
void TPatientService::NextNumbers(Call &call)
{
    m_errorMsg.clear();
    call.setResult(QVariant::fromValue(Currency()));
    call.setArg(2, 0);
    const qint64 numbering = call.argInt(1);
    QString why;
    sql::SqlConnection *db = call.session().database(&why);
    if (!db) {
        m_errorMsg = why;
        AppendLog(QStringLiteral("NextNumbers:") + why);
        return;
    }
    PatientStore store(*db);
    // Any numbering other than OverAllPatients is treated as WithinFileType here, whereas
    // SavePatient refuses an unknown one.
    const PatientStore::Saved next =
        store.NextNumbers(int(call.argInt(0)), numbering == int(patients::FileNumbering::OverAllPatients)
                                                   ? patients::FileNumbering::OverAllPatients
                                                   : patients::FileNumbering::WithinFileType);
    if (next.custId == 0) {
        m_errorMsg = store.error();
        AppendLog(QStringLiteral("NextNumbers:") + m_errorMsg);
        return;
    }
    call.setResult(QVariant::fromValue(Currency::fromUnits(next.custId)));
    call.setArg(2, next.fileId);
}

// The whole work is a lambda handed to SaveOnce::Serve, with the request id looked for in the row.
// Each return inside therefore leaves the lambda and goes back to Serve, not straight to the
// caller.
void TPatientService::SaveMedHistory(Call &call)
{
    SaveOnce::Serve(call, QStringLiteral("TPatientService.SaveMedHistory"), SaveOnce::IdIn::Row,
                    {QStringLiteral("Pat_History")}, [&] {
                        m_errorMsg.clear();
                        // An integer zero, as the method is published with an Integer result; the
                        // patient methods answer Currency.
                        call.setResult(0);
                        const auto fail = [&](const QString &reason) {
                            m_errorMsg = reason;
                            AppendLog(QStringLiteral("SaveMedHistory:") + reason);
                        };
                        QString why;
                        const std::optional<patients::MedHistoryRecord> record =
                            patients::MedHistoryFromJson(call.argText(0), &why);
                        if (!record)
                            return fail(why);
                        // rowId above 0 means a saved record, the same test by which
                        // MedHistoryStore::Save chooses between update and insert, so the right
                        // asked matches the write made.
                        if (!UserRights::Allows(call.session().user(), QStringLiteral("Pat_History"),
                                                record->rowId > 0 ? QStringLiteral("Edit") : QStringLiteral("Add")))
                            return fail(QStringLiteral("You do not have permission to do this task"));
                        sql::SqlConnection *db = call.session().database(&why);
                        if (!db)
                            return fail(why);
                        MedHistoryStore store(*db);
                        const int rowId = store.Save(*record, call.session().user().id);
                        // Row numbers given by the store start at 1 for a patient without records,
                        // so 0 can stand for failure.
                        if (rowId == 0)
                            return fail(store.error());
                        call.setResult(rowId);
                    });
}

// Answers the reason left by the latest saving or numbering call that ran on this instance. Those
// clear it when they start, so it is empty after a success; reading it does not clear it.
void TPatientService::ErrorMessage(Call &call)
{
    call.setResult(m_errorMsg);
}

void TPatientService::Publish(remote::ServerClassRegistry &registry)
{
    using remote::in;
    using remote::out;
    auto spec = remote::ServerClassInfo::of<TPatientService>(QStringLiteral("TPatientService"));
    // The third entry is the out number, matching setArg(2, ...) in SavePatient and NextNumbers.
    // The quoted names are what callers use, so renaming a C++ method must not change them.
    spec.method(QStringLiteral("SavePatient"), {in(ValueType::Text), in(ValueType::Integer), out(ValueType::Integer)},
                ValueType::Currency, &TPatientService::SavePatient)
        .method(QStringLiteral("NextNumbers"),
                {in(ValueType::Integer), in(ValueType::Integer), out(ValueType::Integer)}, ValueType::Currency,
                &TPatientService::NextNumbers)
        .method(QStringLiteral("SaveMedHistory"), {in(ValueType::Text)}, ValueType::Integer,
                &TPatientService::SaveMedHistory)
        .method(QStringLiteral("ErrorMessage"), {}, ValueType::Text, &TPatientService::ErrorMessage,
                remote::Access::AfterLogin, remote::Work::Quick);
    registry.add(std::move(spec));
}
