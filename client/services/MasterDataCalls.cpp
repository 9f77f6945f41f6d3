// TMasterData's calls over the data module's connection.
#include "MasterDataCalls.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"

namespace {

// Sends the changes of the master lists to the server class TMasterData over the data module's
// connection. The functions pack their arguments in the order the server method takes them and go
// through one of two helpers: `save` for methods that number a row, where a repeated run would
// matter, and `call` for the others. Both helpers throw before anything is sent when there is no
// connection.
remote::CallResult call(const char *method, const QVariantList &params)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    return proxy::invoke(*DM->Conn(), QStringLiteral("TMasterData.") + QLatin1String(method), params);
}

// A save that numbers a row: sent under a request id, so that it is made once.
remote::CallResult save(const char *method, const QVariantList &params)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    // The request id travels as a parameter of its own after the listed ones, so the callers'
    // lists leave it out.
    return proxy::invokeSaveOnce(*DM->Conn(), QStringLiteral("TMasterData.") + QLatin1String(method), params,
                                 proxy::RequestIdIn::LastParameter);
}

// Keeps the amount a Currency inside the variant instead of turning it into a plain number first.
QVariant money(Currency value)
{
    return QVariant::fromValue(value);
}

} // namespace

namespace MasterDataCalls {

int SaveDoctor(int oldId, const DoctorRecord &d)
{
    // The old number and the record's own are both sent; the number that comes back is the one to
    // go on with.
    return save("SaveDoctor", {oldId, d.id, d.nameA, d.nameE, d.nationalId, d.typeId, d.licenseId, d.returnDays,
                               d.isActive, d.hasRes})
        .result.toInt();
}

void DeleteDoctor(int doctorId)
{
    // There is no result to read: a normal return means the server did it, and a refusal arrives
    // as an exception. The other void functions work the same way.
    call("DeleteDoctor", {doctorId});
}

bool DoctorReferred(int doctorId)
{
    return call("DoctorReferred", {doctorId}).result.toBool();
}

bool DoctorUsed(int doctorId)
{
    return call("DoctorUsed", {doctorId}).result.toBool();
}

void RepeatDuty(int doctorId, int day)
{
    call("RepeatDuty", {doctorId, day});
}

int CopyDuty(int doctorId, const QString &idText, QString *unknown)
{
    // The empty variant holds the place of the server's out parameter, whose value comes back as
    // the first entry of r.out.
    const remote::CallResult r = call("CopyDuty", {doctorId, idText, QVariant()});
    // A caller who does not need the unknown numbers may pass null; a missing out value gives an
    // empty text.
    if (unknown)
        *unknown = r.out.value(0).toString();
    return r.result.toInt();
}

void DeleteAllDuty(int doctorId)
{
    call("DeleteAllDuty", {doctorId});
}

void SetHoliday(int doctorId, int day)
{
    call("SetHoliday", {doctorId, day});
}

int SaveServiceGroup(int oldId, int id, const QString &nameA, const QString &nameE, int clinicId, Currency vat)
{
    return save("SaveServiceGroup", {oldId, id, nameA, nameE, clinicId, money(vat)}).result.toInt();
}

void DeleteServiceGroup(int groupId)
{
    call("DeleteServiceGroup", {groupId});
}

void DeleteServiceGroupAndServices(int groupId)
{
    call("DeleteServiceGroupAndServices", {groupId});
}

void ApplyGroupVat(int groupId)
{
    call("ApplyGroupVat", {groupId});
}

int SaveService(int oldId, const ServiceRecord &s)
{
    // The two prices travel as whole numbers, the VAT as a Currency.
    return save("SaveService",
                {oldId, s.id, s.groupId, s.nameA, s.nameE, int(s.cost), int(s.offerCost), s.isActive, money(s.vat)})
        .result.toInt();
}

void DeleteService(int serviceId)
{
    call("DeleteService", {serviceId});
}

void ApplyServiceVat(int serviceId)
{
    call("ApplyServiceVat", {serviceId});
}

int SaveNormalClass(int classId, const QString &nameA, const QString &nameE)
{
    // Unlike the other saves this one sends a single number, with no old one beside it.
    return save("SaveNormalClass", {classId, nameA, nameE}).result.toInt();
}

void DeleteNormalClass(int classId)
{
    call("DeleteNormalClass", {classId});
}

void SetClassDiscount(int classId, int groupId, bool allServices, Currency percent)
{
    // groupId is sent even when allServices is true; nothing is dropped on this side.
    call("SetClassDiscount", {classId, groupId, allServices, money(percent)});
}

} // namespace MasterDataCalls
