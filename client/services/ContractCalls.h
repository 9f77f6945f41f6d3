// The client's calls of the server class TContractData: the saves of the
// companies screen that change several rows in one transaction or take a
// contract number (a company with its contracts' names, a contract with its
// period checked, copies, extensions, deletes with everything that belongs
// to a contract, stopping a contract, hiding its warning). Each call raises
// RemoteCallError with the server's reason when the server refused it or it
// failed; nothing has changed then.
#pragma once

#include <QString>

namespace ContractCalls {

struct Company
{
    int id = 0;
    QString nameA, nameE;
    bool isActive = true;
};

struct Contract
{
    int id = 0;
    int companyId = 0;
    int icId = 0;
    QString policyId;
    QString responsibleA, responsibleE;
    int dateContract = 0, dateStart = 0, dateEnd = 0, dateStop = 0;
    bool hasSpecialCost = false;
    QString notes;
};

// The number saved.
int SaveCompany(int oldId, const Company &company);
// The number saved; with `addServiceCosts` the contract gets a cost row for
// every service it lacks, at the service's cost.
int SaveContract(int oldId, const Contract &contract, bool addServiceCosts);
void CopyContractDetails(int source, int destination, bool withPatients);
// The number of the follow-on contract.
int ExtendContract(int source, int today);
void DeleteContractCascade(int contract);
void DeleteCompanyCascade(int company);
// Whether the contract was stopped (only while today is before its stop).
bool StopContract(int contract, int today);
void HideWarning(int contract);

} // namespace ContractCalls
