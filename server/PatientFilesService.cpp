// TPatientFiles's methods over the patient file's operations.
#include "PatientFilesService.h"

#include "ContractClasses.h"
#include "GuardedOperation.h"
#include "PatientFiles.h"
#include "platform/remote/Call.h"

using remote::Call;

namespace {

// Turns remote calls about patients into operations on the session's database and puts the answers
// back into the call. Saving, moving and deleting go through RunGuardedOperation with a screen key
// and an action name, while linking and unlinking go through runForSession and need only a
// session. The handlers read their arguments by position, so those positions must agree with the
// parameter lists in Publish.
const QString custNewKey = QStringLiteral("Cust_New");

int intArg(const Call &call, int index) { return int(call.argInt(index)); }

// A patient number arrives as Currency and is taken by its whole units. Any other type goes
// through its text, and text that does not parse becomes 0 instead of raising an error here.
qint64 custArg(const Call &call, int index)
{
    const QVariant v = call.arg(index);
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>().units();
    return Currency::parse(v.toString()).value_or(Currency()).units();
}

// An operation for any logged-in user (the session class is published after
// login only): the database, then `body`.
template <typename Op, typename F> void runForSession(Call &call, const char *method, F &&body)
{
    // The log and the caller get the same reason; the log line carries the method's name in front,
    // as in "LinkPatient:reason".
    const auto failWith = [&](const QString &reason) {
        AppendLog(QLatin1String(method) + QLatin1Char(':') + reason);
        call.fail(reason);
    };
    QString error;
    sql::SqlConnection *db = call.session().database(&error);
    if (!db)
        return failWith(error);
    Op op(*db);
    body(op);
    // The operation reports failure through error(), not by throwing, so this test has to follow
    // the body, which may already have set a result.
    if (!op.error().isEmpty())
        failWith(op.error());
}

} // namespace

void TPatientFiles::SaveCompanyPatient(Call &call)
{
    // Result and out argument get their zeros before the first return, so a refused save does not
    // leave them unset.
    call.setResult(QVariant::fromValue(Currency()));
    call.setArg(4, 0);
    QString why;
    // The record is parsed ahead of the guard, so malformed JSON is refused before any operation
    // starts, and the lambda below can dereference the record.
    const std::optional<patients::PatientRecord> record = patients::PatientRecordFromJson(call.argText(0), &why);
    if (!record) {
        AppendLog(QStringLiteral("SaveCompanyPatient:") + why);
        return call.fail(why);
    }
    RunGuardedOperation<PatientFiles>(call, "SaveCompanyPatient", QStringLiteral("Company_Cust_New"),
                                      QStringLiteral("Open"), [&](PatientFiles &op) {
                                          // The user id comes from the session and not from the
                                          // caller's arguments.
                                          const PatientStore::Saved saved = op.SaveCompanyPatient(
                                              *record, intArg(call, 1), intArg(call, 2), call.argText(3),
                                              call.session().user().id);
                                          call.setResult(QVariant::fromValue(Currency::fromUnits(saved.custId)));
                                          call.setArg(4, saved.fileId);
                                      });
}

void TPatientFiles::LinkPatient(Call &call)
{
    runForSession<PatientFiles>(call, "LinkPatient", [&](PatientFiles &op) {
        call.setResult(op.LinkPatient(custArg(call, 0), intArg(call, 1), intArg(call, 2), call.argText(3)));
    });
}

void TPatientFiles::UnlinkPatient(Call &call)
{
    runForSession<ContractClasses>(call, "UnlinkPatient", [&](ContractClasses &op) {
        // The argument order is the reverse of LinkPatient's: here the patient number is the
        // second argument.
        call.setResult(op.RemoveClassPatient(intArg(call, 0), custArg(call, 1)));
    });
}

void TPatientFiles::MovePatient(Call &call)
{
    RunGuardedOperation<PatientFiles>(call, "MovePatient", custNewKey, QStringLiteral("Edit"), [&](PatientFiles &op) {
        call.setResult(op.MovePatient(custArg(call, 0), intArg(call, 1), intArg(call, 2)));
    });
}

void TPatientFiles::DeletePatient(Call &call)
{
    RunGuardedOperation<PatientFiles>(call, "DeletePatient", custNewKey, QStringLiteral("Delete"),
                                      [&](PatientFiles &op) { call.setResult(op.DeletePatient(custArg(call, 0))); });
}

void TPatientFiles::Publish(remote::ServerClassRegistry &registry)
{
    using remote::in;
    using remote::out;
    const auto I = remote::ValueType::Integer;
    const auto T = remote::ValueType::Text;
    const auto B = remote::ValueType::Boolean;
    const auto C = remote::ValueType::Currency;
    auto spec = remote::ServerClassInfo::of<TPatientFiles>(QStringLiteral("TPatientFiles"));
    // out(I) is the fifth parameter, the index 4 that SaveCompanyPatient fills with the file
    // number.
    spec.method(QStringLiteral("SaveCompanyPatient"), {in(T), in(I), in(I), in(T), out(I)}, C,
                &TPatientFiles::SaveCompanyPatient)
        .method(QStringLiteral("LinkPatient"), {in(C), in(I), in(I), in(T)}, B, &TPatientFiles::LinkPatient)
        .method(QStringLiteral("UnlinkPatient"), {in(I), in(C)}, B, &TPatientFiles::UnlinkPatient)
        .method(QStringLiteral("MovePatient"), {in(C), in(I), in(I)}, B, &TPatientFiles::MovePatient)
        .method(QStringLiteral("DeletePatient"), {in(C)}, B, &TPatientFiles::DeletePatient);
    registry.add(std::move(spec));
}
