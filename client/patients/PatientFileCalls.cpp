// TPatientFiles's calls over the data module's connection.
#include "client/patients/PatientFileCalls.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"
#include "platform/base/Currency.h"

namespace {

// Turns typed patient operations into named TPatientFiles calls on the data module's connection
// and the answers back into plain numbers. Patient ids travel as Currency values and are raw
// qint64 units on this side. Link, unlink, move and delete go through call(), which throws before
// sending when there is no connection. SaveCompanyPatient repeats that test because it sends
// through invokeSaveOnce instead.
remote::CallResult call(const char *method, const QVariantList &params)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    return proxy::invoke(*DM->Conn(), QStringLiteral("TPatientFiles.") + QLatin1String(method), params);
}

QVariant money(qint64 units)
{
    return QVariant::fromValue(Currency::fromUnits(units));
}

} // namespace

namespace PatientFileCalls {

Saved SaveCompanyPatient(const patients::PatientRecord &record, int contract, int classId, const QString &card)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    // Under a request id: a save whose answer was lost is sent again and made once.
    const remote::CallResult r =
        proxy::invokeSaveOnce(*DM->Conn(), QStringLiteral("TPatientFiles.SaveCompanyPatient"),
                              {patients::PatientRecordToJson(record), contract, classId, card, QVariant()});
    // The file number is the first out value, answering the empty QVariant that ends the
    // parameters; without one it reads as 0.
    return {r.result.value<Currency>().units(), r.out.value(0).toInt()};
}

void LinkPatient(qint64 custId, int contract, int classId, const QString &card)
{
    call("LinkPatient", {money(custId), contract, classId, card});
}

void UnlinkPatient(int contract, qint64 custId)
{
    // The contract goes first here, the reverse of LinkPatient's order.
    call("UnlinkPatient", {contract, money(custId)});
}

void MovePatient(qint64 custId, int fileType, int fileId)
{
    call("MovePatient", {money(custId), fileType, fileId});
}

void DeletePatient(qint64 custId)
{
    call("DeletePatient", {money(custId)});
}

} // namespace PatientFileCalls
