// TContractData's methods over the contract operations.
#include "server/services/contracts/ContractDataService.h"

#include "server/services/contracts/CompanyContracts.h"
#include "server/services/contracts/ContractClasses.h"
#include "server/services/CallArgs.h"
#include "server/services/GuardedOperation.h"
#include "server/services/SaveOnce.h"
#include "server/core/ServerCalendar.h"
#include "common/ProgramLog.h"
#include "platform/remote/Call.h"
#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"
#include "domain/patients/ContractRules.h"

using remote::Call;

namespace {

// Turns remote calls into contract operations. A method reads its arguments by position, names a
// screen key and an action, and hands the guard a body that runs the operation and sets the call's
// result. The saves, the detail copy and the extension are wrapped once more in SaveOnce, whose id
// is the call's last argument. DeactivateEndedContracts takes another path: it uses the session's
// connection directly and does its own checking and logging. Publish declares the argument types,
// so its lists and the positions read in the methods must change together.
const QString companiesKey = QStringLiteral("List_Company");
const QString classesKey = QStringLiteral("List_Company_Classes");
const QString costsKey = QStringLiteral("List_Contact_ServiceCost");
const QString open = QStringLiteral("Open");
const QString add = QStringLiteral("Add");
const QString edit = QStringLiteral("Edit");
const QString deleteAction = QStringLiteral("Delete");

// Fixes the operation type and the company screen's key, so a caller states only its method name,
// its action and the work. The class and cost methods call RunGuardedOperation themselves because
// they use other keys and ContractClasses.
template <typename F>
void contracts(Call &call, const char *method, const QString &action, F &&body)
{
    RunGuardedOperation<CompanyContracts>(call, method, companiesKey, action, std::forward<F>(body));
}

} // namespace

void TContractData::SaveCompany(Call &call)
{
    // Read before the guard runs because it is needed twice: the action whose right is asked is
    // derived from it, and the operation needs it to know which row is being saved. Argument 1 is
    // the number the row shall have, which may differ.
    const int oldId = CallArgs::Int(call, 0);
    // SaveOnce encloses the guard, so the rights check and the transaction both run inside it. Its
    // id is argument 5 here, the optional text that ends the list in Publish; a new argument has
    // to go in before it.
    SaveOnce::Serve(call, QStringLiteral("TContractData.SaveCompany"), SaveOnce::IdIn::LastArgument, {companiesKey},
                    [&] {
                        contracts(call, "SaveCompany", CallArgs::SaveAction(oldId), [&](CompanyContracts &op) {
                            CompanyRow row;
                            row.id = CallArgs::Int(call, 1);
                            row.nameA = call.argText(2);
                            row.nameE = call.argText(3);
                            row.isActive = call.argBool(4);
                            call.setResult(op.SaveCompany(oldId, row));
                        });
                    });
}

void TContractData::SaveContract(Call &call)
{
    const int oldId = CallArgs::Int(call, 0);
    SaveOnce::Serve(call, QStringLiteral("TContractData.SaveContract"), SaveOnce::IdIn::LastArgument, {companiesKey},
                    [&] {
                        contracts(call, "SaveContract", CallArgs::SaveAction(oldId), [&](CompanyContracts &op) {
                            ContractRow row;
                            row.id = CallArgs::Int(call, 1);
                            row.companyId = CallArgs::Int(call, 2);
                            row.icId = CallArgs::Int(call, 3);
                            row.policyId = call.argText(4);
                            row.responsibleA = call.argText(5);
                            row.responsibleE = call.argText(6);
                            // The four dates are passed on as the integers the client sent;
                            // nothing is converted or checked at this level.
                            row.dateContract = CallArgs::Int(call, 7);
                            row.dateStart = CallArgs::Int(call, 8);
                            row.dateEnd = CallArgs::Int(call, 9);
                            row.dateStop = CallArgs::Int(call, 10);
                            row.hasSpecialCost = call.argBool(11);
                            row.notes = call.argText(12);
                            // Argument 13 is no column of the contract, so it goes to the
                            // operation beside the row. With the fourteen arguments 0 to 13 used
                            // up, the once-id is argument 14.
                            call.setResult(op.SaveContract(oldId, row, call.argBool(13)));
                        });
                    });
}

void TContractData::CopyContractDetails(Call &call)
{
    SaveOnce::Serve(
        call, QStringLiteral("TContractData.CopyContractDetails"), SaveOnce::IdIn::LastArgument, {companiesKey}, [&] {
            contracts(call, "CopyContractDetails", edit, [&](CompanyContracts &op) {
                call.setResult(op.CopyContractDetails(CallArgs::Int(call, 0), CallArgs::Int(call, 1), call.argBool(2)));
            });
        });
}

void TContractData::ExtendContract(Call &call)
{
    SaveOnce::Serve(call, QStringLiteral("TContractData.ExtendContract"), SaveOnce::IdIn::LastArgument, {companiesKey},
                    [&] {
                        // Asks for the Add right although an existing contract is named, because
                        // the result is a new contract with its own number. CopyContractDetails,
                        // which fills in a contract, asks for Edit.
                        contracts(call, "ExtendContract", add, [&](CompanyContracts &op) {
                            call.setResult(op.ExtendContract(CallArgs::Int(call, 0), CallArgs::Int(call, 1)));
                        });
                    });
}

void TContractData::DeleteContractCascade(Call &call)
{
    contracts(call, "DeleteContractCascade", deleteAction,
              [&](CompanyContracts &op) { call.setResult(op.DeleteContractCascade(CallArgs::Int(call, 0))); });
}

void TContractData::ContractUsed(Call &call)
{
    // The question goes through the same guard as the writes, with the Open action, so a user who
    // may only view the screen can still ask it.
    contracts(call, "ContractUsed", open,
              [&](CompanyContracts &op) { call.setResult(op.IsContractUsed(CallArgs::Int(call, 0))); });
}

void TContractData::CompanyUsed(Call &call)
{
    contracts(call, "CompanyUsed", open,
              [&](CompanyContracts &op) { call.setResult(op.IsCompanyUsed(CallArgs::Int(call, 0))); });
}

void TContractData::DeleteCompanyCascade(Call &call)
{
    contracts(call, "DeleteCompanyCascade", deleteAction,
              [&](CompanyContracts &op) { call.setResult(op.DeleteCompanyCascade(CallArgs::Int(call, 0))); });
}

void TContractData::StopContract(Call &call)
{
    contracts(call, "StopContract", edit, [&](CompanyContracts &op) {
        call.setResult(op.StopContract(CallArgs::Int(call, 0), CallArgs::Int(call, 1)));
    });
}

void TContractData::HideWarning(Call &call)
{
    contracts(call, "HideWarning", edit,
              [&](CompanyContracts &op) { call.setResult(op.HideWarning(CallArgs::Int(call, 0))); });
}

void TContractData::SaveContractClass(Call &call)
{
    // The contract comes first in this call, so the old class number is argument 1 and the new one
    // argument 2, unlike the company and contract saves, where the old number is argument 0.
    const int oldId = CallArgs::Int(call, 1);
    SaveOnce::Serve(call, QStringLiteral("TContractData.SaveContractClass"), SaveOnce::IdIn::LastArgument, {classesKey},
                    [&] {
                        RunGuardedOperation<ContractClasses>(call, "SaveContractClass", classesKey,
                                                             CallArgs::SaveAction(oldId), [&](ContractClasses &op) {
                                                                 ContractClassRow row;
                                                                 row.contractId = CallArgs::Int(call, 0);
                                                                 row.id = CallArgs::Int(call, 2);
                                                                 row.nameA = call.argText(3);
                                                                 row.nameE = call.argText(4);
                                                                 row.terms.dayCoverage = CallArgs::Money(call, 5);
                                                                 row.terms.yearCoverage = CallArgs::Money(call, 6);
                                                                 row.terms.maxDayBear = CallArgs::Money(call, 7);
                                                                 // Arguments 8 and 9 are both Boolean, and 5 to 7 all
                                                                 // Currency, so the declared types would not reveal a
                                                                 // swap within either group. The client must send
                                                                 // them in exactly this order, mustPay before
                                                                 // isMaxDayBear.
                                                                 row.mustPay = call.argBool(8);
                                                                 row.terms.isMaxDayBear = call.argBool(9);
                                                                 call.setResult(op.SaveClass(oldId, row));
                                                             });
                    });
}

void TContractData::DeleteContractClassCascade(Call &call)
{
    RunGuardedOperation<ContractClasses>(
        call, "DeleteContractClassCascade", classesKey, deleteAction, [&](ContractClasses &op) {
            call.setResult(op.DeleteClassCascade(CallArgs::Int(call, 0), CallArgs::Int(call, 1)));
        });
}

void TContractData::CopyGroupTermsToAll(Call &call)
{
    RunGuardedOperation<ContractClasses>(call, "CopyGroupTermsToAll", classesKey, edit, [&](ContractClasses &op) {
        call.setResult(op.CopyGroupTermsToAll(CallArgs::Int(call, 0), CallArgs::Int(call, 1), CallArgs::Int(call, 2)));
    });
}

void TContractData::RemoveClassPatient(Call &call)
{
    RunGuardedOperation<ContractClasses>(
        call, "RemoveClassPatient", classesKey, deleteAction, [&](ContractClasses &op) {
            // The operation takes the patient's number as a qint64, wider than the int the other
            // numbers are read into. It therefore travels as Currency, as Publish declares it, and
            // units() gives the integer back.
            call.setResult(op.RemoveClassPatient(CallArgs::Int(call, 0), CallArgs::Money(call, 1).units()));
        });
}

void TContractData::ApplyCostsToAllContracts(Call &call)
{
    // Asks for the right of the special costs screen, not of the classes screen, although the same
    // operation class does the work.
    RunGuardedOperation<ContractClasses>(call, "ApplyCostsToAllContracts", costsKey, edit, [&](ContractClasses &op) {
        call.setResult(op.ApplyCostsToAllContracts(CallArgs::Int(call, 0), CallArgs::Int(call, 1)));
    });
}

void TContractData::DeactivateEndedContracts(Call &call)
{
    // The answer stays false until the very end. From here on `error` gathers the reason of
    // whichever step fails, and its being non-empty is what leads to the failure branch.
    call.setResult(false);
    const int today = CallArgs::Int(call, 0);
    QString error;
    if (sql::SqlConnection *db = call.session().database(&error)) {
        // The day named is compared as the real day it is, with the working
        // calendar's adjustment, so a Hijri day far ahead is no less refused
        // than a Gregorian one.
        const int adjust = servercalendar::ReadWorkingCalendar(*db).iHijriAdjust;
        // Real days are plain day counts, so dates of both calendars can be compared as numbers.
        // The extra day lets a client whose date is already one ahead of the server's pass.
        const long long tomorrow = servercalendar::TodayRealDay() + 1;
        const long long day = days::RealDay(today, adjust);
        // This test has to come first: 0 marks a date that names no day, and as it is not greater
        // than tomorrow it would otherwise reach the update with a range ending at -1.
        if (day == 0)
            error = QStringLiteral("%1 is no day of its calendar").arg(today);
        else if (day > tomorrow)
            error = QStringLiteral("%1 is after the server's tomorrow (%2)")
                        .arg(today)
                        .arg(days::DateLike(tomorrow, today, adjust));
        else {
            // Each contract's dates are read with its own adjustment.
            const days::Days before{0, day - 1};
            // The range stops one day short of the day named, so a contract ending on that very
            // day stays active: for real day 20000 it ends at 19999. Either date is enough to
            // match. Rows already inactive are set to 0 again, so repeating the call does no harm.
            // It is a single statement, which takes effect whole or not at all, so no transaction
            // is opened around it.
            const sql::SqlResult r =
                db->execute(QStringLiteral("Update company_Contracts Set Is_active = 0 Where ")
                            + patients::ContractDateSql({}, QStringLiteral("Date_End"), before) + QStringLiteral(" Or ")
                            + patients::ContractDateSql({}, QStringLiteral("Date_Stop"), before));
            if (!r.ok)
                error = r.error;
        }
    }
    // Bad dates, a database that did not open and a failed update all end here. The log line has
    // the form the guarded methods use, written by hand because no guard runs around this method.
    if (!error.isEmpty()) {
        AppendLog(QStringLiteral("DeactivateEndedContracts:") + error);
        return call.fail(error);
    }
    call.setResult(true);
}

void TContractData::Publish(remote::ServerClassRegistry &registry)
{
    using remote::in;
    using remote::optionalIn;
    // Short names for the four value types in the lists below. Each list gives the arguments in
    // the order the method reads them by index, and the type after it is that of the result:
    // Integer where a number or a count is answered, Boolean elsewhere.
    const auto I = remote::ValueType::Integer;
    const auto T = remote::ValueType::Text;
    const auto B = remote::ValueType::Boolean;
    const auto C = remote::ValueType::Currency;
    auto spec = remote::ServerClassInfo::of<TContractData>(QStringLiteral("TContractData"));
    // The published name is what a client calls. The save methods repeat it after the class name
    // in the key they give SaveOnce, so renaming one means changing both. The closing optional
    // text is the once-id, and it appears just on the methods that use SaveOnce.
    spec.method(QStringLiteral("SaveCompany"), {in(I), in(I), in(T), in(T), in(B), optionalIn(T)}, I,
                &TContractData::SaveCompany)
        .method(QStringLiteral("SaveContract"),
                {in(I), in(I), in(I), in(I), in(T), in(T), in(T), in(I), in(I), in(I), in(I), in(B), in(T), in(B),
                 optionalIn(T)},
                I, &TContractData::SaveContract)
        .method(QStringLiteral("CopyContractDetails"), {in(I), in(I), in(B), optionalIn(T)}, B,
                &TContractData::CopyContractDetails)
        .method(QStringLiteral("ExtendContract"), {in(I), in(I), optionalIn(T)}, I, &TContractData::ExtendContract)
        .method(QStringLiteral("DeleteContractCascade"), {in(I)}, B, &TContractData::DeleteContractCascade)
        .method(QStringLiteral("DeleteCompanyCascade"), {in(I)}, B, &TContractData::DeleteCompanyCascade)
        .method(QStringLiteral("StopContract"), {in(I), in(I)}, B, &TContractData::StopContract)
        .method(QStringLiteral("HideWarning"), {in(I)}, B, &TContractData::HideWarning)
        .method(QStringLiteral("ContractUsed"), {in(I)}, B, &TContractData::ContractUsed)
        .method(QStringLiteral("CompanyUsed"), {in(I)}, B, &TContractData::CompanyUsed)
        .method(QStringLiteral("DeactivateEndedContracts"), {in(I)}, B, &TContractData::DeactivateEndedContracts)
        .method(QStringLiteral("SaveContractClass"),
                {in(I), in(I), in(I), in(T), in(T), in(C), in(C), in(C), in(B), in(B), optionalIn(T)}, I,
                &TContractData::SaveContractClass)
        .method(QStringLiteral("DeleteContractClassCascade"), {in(I), in(I)}, B,
                &TContractData::DeleteContractClassCascade)
        .method(QStringLiteral("CopyGroupTermsToAll"), {in(I), in(I), in(I)}, B, &TContractData::CopyGroupTermsToAll)
        .method(QStringLiteral("RemoveClassPatient"), {in(I), in(C)}, B, &TContractData::RemoveClassPatient)
        .method(QStringLiteral("ApplyCostsToAllContracts"), {in(I), in(I)}, I,
                &TContractData::ApplyCostsToAllContracts);
    // The description is moved into the registry, so every method has to be added to it before
    // this line.
    registry.add(std::move(spec));
}
