// TMasterData's methods over the master-data operations.
#include "server/services/masterdata/MasterDataService.h"

#include "server/services/masterdata/DoctorsAndDuty.h"
#include "server/services/CallArgs.h"
#include "server/services/GuardedOperation.h"
#include "server/services/masterdata/NormalClasses.h"
#include "server/services/masterdata/PriceList.h"
#include "server/services/SaveOnce.h"
#include "platform/base/Currency.h"
#include "platform/remote/Call.h"

using remote::Call;

namespace {

// The four List_ keys serve twice: as the screen whose rights guarded checks, and, for the save
// methods, in the key list handed to SaveOnce::Serve. A save must pass the same key to both.
const QString doctorsKey = QStringLiteral("List_Doctors");
const QString groupsKey = QStringLiteral("List_Proc_a");
const QString servicesKey = QStringLiteral("List_Proc_b");
const QString classesKey = QStringLiteral("List_Normal_Classes");
// The action names used in the rights check. Saves do not choose among these; they take theirs
// from CallArgs::SaveAction.
const QString open = QStringLiteral("Open");
const QString edit = QStringLiteral("Edit");
const QString deleteAction = QStringLiteral("Delete");

// Turns the numbers into the text of an out argument: 4, 17 and 20 become "4,17,20", and an empty
// list becomes empty text, so the caller can read empty as nothing unknown.
QString numbersText(const QList<int> &numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join(QLatin1Char(','));
}

} // namespace

// Op is named at each call, because nothing in the arguments reveals which operation class to
// build, while F is deduced from the lambda. The definition can stay in this file since only the
// methods below instantiate it.
template <typename Op, typename F>
void TMasterData::guarded(Call &call, const char *method, const QString &screenKey, const QString &action, F &&body)
{
    RunGuardedOperation<Op>(call, method, screenKey, action, std::forward<F>(body));
}

// The arguments are the old number, the ten-field record starting with the new number, and an
// optional text that the body never reads. Two layers wrap the operation: SaveOnce outside, the
// rights check and transaction inside.
void TMasterData::SaveDoctor(Call &call)
{
    // Read before the wrappers because the action to check depends on it as well as the save
    // itself.
    const int oldId = CallArgs::Int(call, 0);
    // IdIn::LastArgument points SaveOnce at the optional text that Publish declares last, so a new
    // argument has to go before that text, not after it.
    SaveOnce::Serve(call, QStringLiteral("TMasterData.SaveDoctor"), SaveOnce::IdIn::LastArgument, {doctorsKey}, [&] {
        // The right asked follows from the old number, not from the number being saved, so
        // renumbering doctor 5 to 9 is judged by the 5.
        guarded<DoctorsAndDuty>(call, "SaveDoctor", doctorsKey, CallArgs::SaveAction(oldId), [&](DoctorsAndDuty &op) {
            // Argument 0 is the old number, so the record's fields start at argument 1. The
            // indexes must stay in step with the type list in Publish.
            DoctorRecord row;
            row.id = CallArgs::Int(call, 1);
            row.nameA = call.argText(2);
            row.nameE = call.argText(3);
            row.nationalId = CallArgs::Int(call, 4);
            row.typeId = CallArgs::Int(call, 5);
            row.licenseId = call.argText(6);
            row.returnDays = CallArgs::Int(call, 7);
            row.isActive = call.argBool(8);
            row.hasRes = call.argBool(9);
            // The answer is the number the operation settled on, which differs from row.id when a
            // new doctor was sent with a number below 1.
            call.setResult(op.SaveDoctor(oldId, row));
        });
    });
}

// Nothing is checked here beyond the Delete right; whether the doctor may go is decided inside the
// operation's transaction, so a client need not have called DoctorReferred first.
void TMasterData::DeleteDoctor(Call &call)
{
    guarded<DoctorsAndDuty>(call, "DeleteDoctor", doctorsKey, deleteAction,
                            [&](DoctorsAndDuty &op) { call.setResult(op.DeleteDoctor(CallArgs::Int(call, 0))); });
}

// Only asks a question, yet needs the Delete right, unlike DoctorUsed, which is content with Open.
void TMasterData::DoctorReferred(Call &call)
{
    guarded<DoctorsAndDuty>(call, "DoctorReferred", doctorsKey, deleteAction,
                            [&](DoctorsAndDuty &op) { call.setResult(op.IsDoctorReferred(CallArgs::Int(call, 0))); });
}

void TMasterData::DoctorUsed(Call &call)
{
    guarded<DoctorsAndDuty>(call, "DoctorUsed", doctorsKey, open,
                            [&](DoctorsAndDuty &op) { call.setResult(op.IsDoctorUsed(CallArgs::Int(call, 0))); });
}

// Takes the doctor and then the day whose duty is copied; swapping the two would go unnoticed by
// the type check, as both are integers.
void TMasterData::RepeatDuty(Call &call)
{
    guarded<DoctorsAndDuty>(call, "RepeatDuty", doctorsKey, edit, [&](DoctorsAndDuty &op) {
        call.setResult(op.RepeatDay(CallArgs::Int(call, 0), CallArgs::Int(call, 1)));
    });
}

// Has two outputs: the result holds the count of doctors given the duty, and argument 2 holds the
// listed numbers that no doctor has.
void TMasterData::CopyDuty(Call &call)
{
    // Cleared ahead of the guard, so that a call refused before the body runs still hands back
    // empty text instead of what the client sent in.
    call.setArg(2, QString());
    guarded<DoctorsAndDuty>(call, "CopyDuty", doctorsKey, edit, [&](DoctorsAndDuty &op) {
        QList<int> unknown;
        call.setResult(op.CopyDuty(CallArgs::Int(call, 0), call.argText(1), &unknown));
        // Must follow op.CopyDuty, which fills the list. With 9 unknown among "3,9" the client
        // gets "9" here.
        call.setArg(2, numbersText(unknown));
    });
}

// Asks for the Delete right, where the other duty changes, RepeatDuty, CopyDuty and SetHoliday,
// ask for Edit.
void TMasterData::DeleteAllDuty(Call &call)
{
    guarded<DoctorsAndDuty>(call, "DeleteAllDuty", doctorsKey, deleteAction,
                            [&](DoctorsAndDuty &op) { call.setResult(op.DeleteAllDuty(CallArgs::Int(call, 0))); });
}

void TMasterData::SetHoliday(Call &call)
{
    guarded<DoctorsAndDuty>(call, "SetHoliday", doctorsKey, edit, [&](DoctorsAndDuty &op) {
        call.setResult(op.SetHoliday(CallArgs::Int(call, 0), CallArgs::Int(call, 1)));
    });
}

// Same layering as SaveDoctor: the old number picks the action and finds the row, while argument 1
// carries the number wanted.
void TMasterData::SaveServiceGroup(Call &call)
{
    const int oldId = CallArgs::Int(call, 0);
    SaveOnce::Serve(
        call, QStringLiteral("TMasterData.SaveServiceGroup"), SaveOnce::IdIn::LastArgument, {groupsKey}, [&] {
            guarded<PriceList>(call, "SaveServiceGroup", groupsKey, CallArgs::SaveAction(oldId), [&](PriceList &op) {
                ServiceGroupRow row;
                row.id = CallArgs::Int(call, 1);
                row.nameA = call.argText(2);
                row.nameE = call.argText(3);
                row.clinicId = CallArgs::Int(call, 4);
                // Published as Currency and read as money, so the rate is not passed through an
                // integer.
                row.vat = CallArgs::Money(call, 5);
                call.setResult(op.SaveGroup(oldId, row));
            });
        });
}

void TMasterData::DeleteServiceGroup(Call &call)
{
    guarded<PriceList>(call, "DeleteServiceGroup", groupsKey, deleteAction,
                       [&](PriceList &op) { call.setResult(op.DeleteGroup(CallArgs::Int(call, 0))); });
}

// A separate method from DeleteServiceGroup, which refuses a group that still has services, so a
// client has to ask for the wider deletion by name.
void TMasterData::DeleteServiceGroupAndServices(Call &call)
{
    guarded<PriceList>(call, "DeleteServiceGroupAndServices", groupsKey, deleteAction,
                       [&](PriceList &op) { call.setResult(op.DeleteGroupAndServices(CallArgs::Int(call, 0))); });
}

// Sends only the group number: the VAT applied is the one stored with the group, so a changed rate
// has to be saved first.
void TMasterData::ApplyGroupVat(Call &call)
{
    guarded<PriceList>(call, "ApplyGroupVat", groupsKey, edit,
                       [&](PriceList &op) { call.setResult(op.ApplyGroupVat(CallArgs::Int(call, 0))); });
}

// Argument 2 is the group, ahead of the names, so the indexes here run one further than those in
// SaveServiceGroup.
void TMasterData::SaveService(Call &call)
{
    const int oldId = CallArgs::Int(call, 0);
    SaveOnce::Serve(call, QStringLiteral("TMasterData.SaveService"), SaveOnce::IdIn::LastArgument, {servicesKey}, [&] {
        guarded<PriceList>(call, "SaveService", servicesKey, CallArgs::SaveAction(oldId), [&](PriceList &op) {
            ServiceRecord row;
            row.id = CallArgs::Int(call, 1);
            row.groupId = CallArgs::Int(call, 2);
            row.nameA = call.argText(3);
            row.nameE = call.argText(4);
            // Both prices are passed on as sent; PriceList::SaveService raises a negative cost to
            // 0 and refuses prices that PriceFits rejects.
            row.cost = call.argInt(5);
            row.offerCost = call.argInt(6);
            row.isActive = call.argBool(7);
            row.vat = CallArgs::Money(call, 8);
            call.setResult(op.SaveService(oldId, row));
        });
    });
}

void TMasterData::DeleteService(Call &call)
{
    guarded<PriceList>(call, "DeleteService", servicesKey, deleteAction,
                       [&](PriceList &op) { call.setResult(op.DeleteService(CallArgs::Int(call, 0))); });
}

void TMasterData::ApplyServiceVat(Call &call)
{
    guarded<PriceList>(call, "ApplyServiceVat", servicesKey, edit,
                       [&](PriceList &op) { call.setResult(op.ApplyServiceVat(CallArgs::Int(call, 0))); });
}

// A class cannot be renumbered, so one number serves both to choose the action and to find the
// row; below 1 it means a new class.
void TMasterData::SaveNormalClass(Call &call)
{
    const int classId = CallArgs::Int(call, 0);
    SaveOnce::Serve(
        call, QStringLiteral("TMasterData.SaveNormalClass"), SaveOnce::IdIn::LastArgument, {classesKey}, [&] {
            guarded<NormalClasses>(
                call, "SaveNormalClass", classesKey, CallArgs::SaveAction(classId),
                [&](NormalClasses &op) { call.setResult(op.SaveClass(classId, call.argText(1), call.argText(2))); });
        });
}

void TMasterData::DeleteNormalClass(Call &call)
{
    guarded<NormalClasses>(call, "DeleteNormalClass", classesKey, deleteAction,
                           [&](NormalClasses &op) { call.setResult(op.DeleteClass(CallArgs::Int(call, 0))); });
}

// The group number is still a required argument when argument 2 asks for all services, though the
// operation then leaves it unused.
void TMasterData::SetClassDiscount(Call &call)
{
    guarded<NormalClasses>(call, "SetClassDiscount", classesKey, edit, [&](NormalClasses &op) {
        call.setResult(
            op.SetDiscount(CallArgs::Int(call, 0), CallArgs::Int(call, 1), call.argBool(2), CallArgs::Money(call, 3)));
    });
}

// Each entry ties a method name to its argument types, its result type and its handler. The
// handlers read arguments by position, so an entry and its handler have to be changed together.
void TMasterData::Publish(remote::ServerClassRegistry &registry)
{
    using remote::in;
    using remote::optionalIn;
    using remote::out;
    const auto I = remote::ValueType::Integer;
    const auto T = remote::ValueType::Text;
    const auto B = remote::ValueType::Boolean;
    const auto C = remote::ValueType::Currency;
    auto spec = remote::ServerClassInfo::of<TMasterData>(QStringLiteral("TMasterData"));
    // Eleven types: indexes 0 to 9 are those SaveDoctor reads, and the optional text at 10 is for
    // SaveOnce. The other three saves end in the same optional text.
    spec.method(QStringLiteral("SaveDoctor"),
                {in(I), in(I), in(T), in(T), in(I), in(I), in(T), in(I), in(B), in(B), optionalIn(T)}, I,
                &TMasterData::SaveDoctor)
        .method(QStringLiteral("DeleteDoctor"), {in(I)}, B, &TMasterData::DeleteDoctor)
        .method(QStringLiteral("DoctorReferred"), {in(I)}, B, &TMasterData::DoctorReferred)
        .method(QStringLiteral("DoctorUsed"), {in(I)}, B, &TMasterData::DoctorUsed)
        .method(QStringLiteral("RepeatDuty"), {in(I), in(I)}, B, &TMasterData::RepeatDuty)
        .method(QStringLiteral("CopyDuty"), {in(I), in(T), out(T)}, I, &TMasterData::CopyDuty)
        .method(QStringLiteral("DeleteAllDuty"), {in(I)}, B, &TMasterData::DeleteAllDuty)
        .method(QStringLiteral("SetHoliday"), {in(I), in(I)}, B, &TMasterData::SetHoliday)
        .method(QStringLiteral("SaveServiceGroup"), {in(I), in(I), in(T), in(T), in(I), in(C), optionalIn(T)}, I,
                &TMasterData::SaveServiceGroup)
        .method(QStringLiteral("DeleteServiceGroup"), {in(I)}, B, &TMasterData::DeleteServiceGroup)
        .method(QStringLiteral("DeleteServiceGroupAndServices"), {in(I)}, B,
                &TMasterData::DeleteServiceGroupAndServices)
        .method(QStringLiteral("ApplyGroupVat"), {in(I)}, B, &TMasterData::ApplyGroupVat)
        .method(QStringLiteral("SaveService"),
                {in(I), in(I), in(I), in(T), in(T), in(I), in(I), in(B), in(C), optionalIn(T)}, I,
                &TMasterData::SaveService)
        .method(QStringLiteral("DeleteService"), {in(I)}, B, &TMasterData::DeleteService)
        .method(QStringLiteral("ApplyServiceVat"), {in(I)}, B, &TMasterData::ApplyServiceVat)
        .method(QStringLiteral("SaveNormalClass"), {in(I), in(T), in(T), optionalIn(T)}, I,
                &TMasterData::SaveNormalClass)
        .method(QStringLiteral("DeleteNormalClass"), {in(I)}, B, &TMasterData::DeleteNormalClass)
        .method(QStringLiteral("SetClassDiscount"), {in(I), in(I), in(B), in(C)}, B, &TMasterData::SetClassDiscount);
    // The spec is moved into the registry, so every method has to be chained on before this point.
    registry.add(std::move(spec));
}
