// The client's calls of the server class TContractData: the saves of the
// companies screen that change several rows in one transaction or take a
// contract number (a company with its contracts' names, a contract with its
// period checked, copies, extensions, deletes with everything that belongs
// to a contract, stopping a contract, hiding its warning; the classes with
// their rows, the copy of a group's terms, taking a patient off a class, the
// special costs given to every contract in force). Each call raises
// RemoteCallError with the server's reason when the server refused it or it
// failed; nothing has changed then.
#pragma once

#include "domain/patients/ClassTerms.h"
#include "platform/base/Currency.h"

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
// Whether an invoice or a claim names the contract, or a contract of the
// company (the server's rule); true when the server cannot tell.
bool ContractUsed(int contract);
bool CompanyUsed(int company);
// Contracts that ended or were stopped before `today` made inactive; false
// when the server refused.
bool DeactivateEndedContracts(int today);

// A contract's classes and special costs.
struct ContractClass
{
    int id = 0; // 0: one more than the contract's largest class
    QString nameA, nameE;
    patients::ClassTermsRow terms;
    bool mustPay = false;
};
// The class number saved; a new class gets a group row per group and a
// service row per service, every setting not set.
int SaveContractClass(int contract, int oldId, const ContractClass &contractClass);
void DeleteContractClassCascade(int contract, int classId);
void CopyGroupTermsToAll(int contract, int classId, int groupId);
void RemoveClassPatient(int contract, Currency custId);
// How many contracts in force after today took the contract's costs.
int ApplyCostsToAllContracts(int contract, int today);

} // namespace ContractCalls
