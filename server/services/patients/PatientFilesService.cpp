// TPatientFiles's methods over the patient file's operations.
#include "server/services/patients/PatientFilesService.h"

#include "server/services/contracts/ContractClasses.h"
#include "server/services/CallArgs.h"
#include "server/services/GuardedOperation.h"
#include "server/services/patients/PatientFiles.h"
#include "platform/remote/Call.h"

using remote::Call;

namespace {

const QString custNewKey = QStringLiteral("Cust_New");
// The company patients' form: new patients, links and unlinks.
const QString companyPatientsKey = QStringLiteral("Company_Cust_New");
const QString noPermission = QStringLiteral("You do not have permission to do this task");

} // namespace

// Works in two stages: the request key, the row and the Open right are settled here, then
// RunGuardedOperation runs the save under Add or Edit. Arguments 0 to 3 are row, contract, class
// and card; argument 4 takes the file number back.
void TPatientFiles::SaveCompanyPatient(Call &call)
{
    // Set before the first return, so a refused call still carries a zero patient number and file
    // number.
    call.setResult(QVariant::fromValue(Currency()));
    call.setArg(4, 0);
    QString why;
    // TakeFromRow gets this copy by pointer and may change it, so the record is parsed from
    // rowText afterwards and not from the argument again.
    QString rowText = call.argText(0);
    std::optional<SaveRequestKey> key;
    // The contract, class and card are part of the request: the same id with others is refused.
    const QJsonObject others{{QStringLiteral("contract"), double(call.argInt(1))},
                             {QStringLiteral("class"), double(call.argInt(2))},
                             {QStringLiteral("card"), call.argText(3)}};
    std::optional<patients::PatientRecord> record;
    // Either step can fail; both leave record empty and their reason in why, so one exit below
    // serves the two.
    if (SaveRequests::TakeFromRow(&rowText, others, QStringLiteral("TPatientFiles.SaveCompanyPatient"),
                                  call.session().user().id, &key, &why))
        record = patients::PatientRecordFromJson(rowText, &why);
    // RunGuardedOperation has not been entered yet, so the log line and the call's error are
    // written by hand here and in the rights check.
    if (!record) {
        AppendLog(QStringLiteral("SaveCompanyPatient:") + why);
        return call.fail(why);
    }
    // The form's Open, then Add for a new patient and Edit for a saved one,
    // as SavePatient asks.
    if (!UserRights::Allows(call.session().user(), companyPatientsKey, QStringLiteral("Open"))) {
        AppendLog(QStringLiteral("SaveCompanyPatient:") + noPermission);
        return call.fail(noPermission);
    }
    // The same split as PatientStore::SaveIn makes: Cust_id 0 is a new patient and needs Add,
    // Cust_id 57 is a saved one and needs Edit.
    const QString action = record->Cust_id > 0 ? QStringLiteral("Edit") : QStringLiteral("Add");
    RunGuardedOperation<PatientFiles>(call, "SaveCompanyPatient", companyPatientsKey, action, [&](PatientFiles &op) {
        const PatientStore::Saved saved = op.SaveCompanyPatient(*record, CallArgs::Int(call, 1), CallArgs::Int(call, 2),
                                                                call.argText(3), call.session().user().id, key);
        // Runs after a failed save too; saved is then empty, so the patient number stays 0.
        call.setResult(QVariant::fromValue(Currency::fromUnits(saved.custId)));
        call.setArg(4, saved.fileId);
    });
}

// The patient number arrives as Currency and is passed on in whole units. The card goes through as
// sent, because the operation trims it before checking and storing.
void TPatientFiles::LinkPatient(Call &call)
{
    RunGuardedOperation<PatientFiles>(
        call, "LinkPatient", companyPatientsKey, QStringLiteral("Add"), [&](PatientFiles &op) {
            call.setResult(op.LinkPatient(CallArgs::Money(call, 0).units(), CallArgs::Int(call, 1),
                                          CallArgs::Int(call, 2), call.argText(3)));
        });
}

// Runs on ContractClasses, not PatientFiles, and takes the contract first and the patient second,
// the reverse of LinkPatient.
void TPatientFiles::UnlinkPatient(Call &call)
{
    RunGuardedOperation<ContractClasses>(
        call, "UnlinkPatient", companyPatientsKey, QStringLiteral("Delete"), [&](ContractClasses &op) {
            call.setResult(op.RemoveClassPatient(CallArgs::Int(call, 0), CallArgs::Money(call, 1).units()));
        });
}

// Move and delete run under the Cust_New key, while the link methods use the company form's key.
void TPatientFiles::MovePatient(Call &call)
{
    RunGuardedOperation<PatientFiles>(call, "MovePatient", custNewKey, QStringLiteral("Edit"), [&](PatientFiles &op) {
        call.setResult(
            op.MovePatient(CallArgs::Money(call, 0).units(), CallArgs::Int(call, 1), CallArgs::Int(call, 2)));
    });
}

void TPatientFiles::DeletePatient(Call &call)
{
    RunGuardedOperation<PatientFiles>(
        call, "DeletePatient", custNewKey, QStringLiteral("Delete"),
        [&](PatientFiles &op) { call.setResult(op.DeletePatient(CallArgs::Money(call, 0).units())); });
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
    // The order of the in and out entries fixes the indexes the methods read: the out integer is
    // fifth here and is argument 4 in SaveCompanyPatient. Changing a signature means changing both
    // places.
    spec.method(QStringLiteral("SaveCompanyPatient"), {in(T), in(I), in(I), in(T), out(I)}, C,
                &TPatientFiles::SaveCompanyPatient)
        .method(QStringLiteral("LinkPatient"), {in(C), in(I), in(I), in(T)}, B, &TPatientFiles::LinkPatient)
        .method(QStringLiteral("UnlinkPatient"), {in(I), in(C)}, B, &TPatientFiles::UnlinkPatient)
        .method(QStringLiteral("MovePatient"), {in(C), in(I), in(I)}, B, &TPatientFiles::MovePatient)
        .method(QStringLiteral("DeletePatient"), {in(C)}, B, &TPatientFiles::DeletePatient);
    // spec is moved from here, so further methods have to be added before this line.
    registry.add(std::move(spec));
}
