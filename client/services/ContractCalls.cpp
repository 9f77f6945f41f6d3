// TContractData's calls over the data module's connection.
#include "ContractCalls.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"

namespace {

// Runs one server method by its bare name: "StopContract" is sent as "TContractData.StopContract".
// No request id goes with it, unlike save below.
remote::CallResult call(const char *method, const QVariantList &params)
{
    // Tested first because the connection is dereferenced below. The exception is the type used
    // for refused calls, so callers need one handler for both.
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    return proxy::invoke(*DM->Conn(), QStringLiteral("TContractData.") + QLatin1String(method), params);
}

// A save that numbers or copies rows: sent under a request id, so that it is
// made once.
remote::CallResult save(const char *method, const QVariantList &params)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    // The request id is sent as the last parameter and is not in the list the callers build.
    // SaveCompany therefore passes only its own five values.
    return proxy::invokeSaveOnce(*DM->Conn(), QStringLiteral("TContractData.") + QLatin1String(method), params,
                                 proxy::RequestIdIn::LastParameter);
}

} // namespace

namespace ContractCalls {

int SaveCompany(int oldId, const Company &c)
{
    // The old number travels beside the new one. Callers should go on with the returned number,
    // not with c.id.
    return save("SaveCompany", {oldId, c.id, c.nameA, c.nameE, c.isActive}).result.toInt();
}

int SaveContract(int oldId, const Contract &c, bool addServiceCosts)
{
    // Parameters are matched by position, so a new field must be added on the server in the same
    // place.
    return save("SaveContract",
                {oldId, c.id, c.companyId, c.icId, c.policyId, c.responsibleA, c.responsibleE, c.dateContract,
                 c.dateStart, c.dateEnd, c.dateStop, c.hasSpecialCost, c.notes, addServiceCosts})
        .result.toInt();
}

void CopyContractDetails(int source, int destination, bool withPatients)
{
    save("CopyContractDetails", {source, destination, withPatients});
}

int ExtendContract(int source, int today)
{
    // Goes through save because a repeated request would otherwise create a second follow-on
    // contract.
    return save("ExtendContract", {source, today}).result.toInt();
}

void DeleteContractCascade(int contract)
{
    call("DeleteContractCascade", {contract});
}

void DeleteCompanyCascade(int company)
{
    call("DeleteCompanyCascade", {company});
}

bool StopContract(int contract, int today)
{
    // False is an answer, not a failure; a failed call throws.
    return call("StopContract", {contract, today}).result.toBool();
}

void HideWarning(int contract)
{
    call("HideWarning", {contract});
}

bool ContractUsed(int contract)
{
    return call("ContractUsed", {contract}).result.toBool();
}

bool CompanyUsed(int company)
{
    return call("CompanyUsed", {company}).result.toBool();
}

int SaveContractClass(int contract, int oldId, const ContractClass &c)
{
    // Keeps the amounts as Currency inside the variant instead of turning them into floating-point
    // numbers.
    const auto money = [](Currency v) { return QVariant::fromValue(v); };
    // mustPay stands between the terms' amounts and isMaxDayBear, so the order does not follow the
    // struct.
    return save("SaveContractClass",
                {contract, oldId, c.id, c.nameA, c.nameE, money(c.terms.dayCoverage), money(c.terms.yearCoverage),
                 money(c.terms.maxDayBear), c.mustPay, c.terms.isMaxDayBear})
        .result.toInt();
}

void DeleteContractClassCascade(int contract, int classId)
{
    call("DeleteContractClassCascade", {contract, classId});
}

void CopyGroupTermsToAll(int contract, int classId, int groupId)
{
    call("CopyGroupTermsToAll", {contract, classId, groupId});
}

void RemoveClassPatient(int contract, Currency custId)
{
    call("RemoveClassPatient", {contract, QVariant::fromValue(custId)});
}

int ApplyCostsToAllContracts(int contract, int today)
{
    return call("ApplyCostsToAllContracts", {contract, today}).result.toInt();
}

bool DeactivateEndedContracts(int today)
{
    // The day comes from the caller; no clock is read here.
    return call("DeactivateEndedContracts", {today}).result.toBool();
}

} // namespace ContractCalls
