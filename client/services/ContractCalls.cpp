// TContractData's calls over the data module's connection.
#include "ContractCalls.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"

namespace {

remote::CallResult call(const char *method, const QVariantList &params)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    return proxy::invoke(*DM->Conn(), QStringLiteral("TContractData.") + QLatin1String(method), params);
}

} // namespace

namespace ContractCalls {

int SaveCompany(int oldId, const Company &c)
{
    return call("SaveCompany", {oldId, c.id, c.nameA, c.nameE, c.isActive}).result.toInt();
}

int SaveContract(int oldId, const Contract &c, bool addServiceCosts)
{
    return call("SaveContract", {oldId, c.id, c.companyId, c.icId, c.policyId, c.responsibleA, c.responsibleE,
                                 c.dateContract, c.dateStart, c.dateEnd, c.dateStop, c.hasSpecialCost, c.notes,
                                 addServiceCosts})
        .result.toInt();
}

void CopyContractDetails(int source, int destination, bool withPatients)
{
    call("CopyContractDetails", {source, destination, withPatients});
}

int ExtendContract(int source, int today) { return call("ExtendContract", {source, today}).result.toInt(); }

void DeleteContractCascade(int contract) { call("DeleteContractCascade", {contract}); }

void DeleteCompanyCascade(int company) { call("DeleteCompanyCascade", {company}); }

bool StopContract(int contract, int today) { return call("StopContract", {contract, today}).result.toBool(); }

void HideWarning(int contract) { call("HideWarning", {contract}); }

} // namespace ContractCalls
