// TContractData: the session class of the contracted companies' saves that
// change more than one row or take a number: companies and contracts
// (CompanyContracts), contract classes and special costs (ContractClasses).
// Each method asks the rights the user logged in with for the screen whose
// action it is, then runs its operation as one transaction. A
// refusal or failure answers the call's error with the reason (the client
// raises it) and writes "<method>:<reason>" to the log; nothing has changed
// then. Published for logged-in sessions only.
#pragma once

#include "platform/remote/ServerClass.h"

namespace remote {
class ServerClassRegistry;
}

class TContractData : public remote::ServerClass
{
public:
    // Adds the class "TContractData" with its methods to the registry.
    static void Publish(remote::ServerClassRegistry &registry);

    // Companies and contracts (screen key List_Company): the saves answer the
    // number saved, ExtendContract the new contract's number, StopContract
    // whether the contract was stopped.
    void SaveCompany(remote::Call &call);
    void SaveContract(remote::Call &call);
    void CopyContractDetails(remote::Call &call);
    void ExtendContract(remote::Call &call);
    void DeleteContractCascade(remote::Call &call);
    void DeleteCompanyCascade(remote::Call &call);
    void StopContract(remote::Call &call);
    void HideWarning(remote::Call &call);
    // ContractUsed (contract), CompanyUsed (company): whether an invoice or a
    // claim names the contract, or one of the company's (the Open right);
    // true when that cannot be told.
    void ContractUsed(remote::Call &call);
    void CompanyUsed(remote::Call &call);
    // Every contract ended or stopped before `today` made inactive, as the
    // company patients' picker asks before it lists them; no screen right
    // (it follows the dates alone); a day after the server's tomorrow is
    // refused, so no client ends contracts still in force.
    void DeactivateEndedContracts(remote::Call &call);

    // Classes of a contract (List_Company_Classes): SaveContractClass
    // answers the class number saved; and its special costs
    // (List_Contact_ServiceCost): ApplyCostsToAllContracts answers how many
    // contracts took them.
    void SaveContractClass(remote::Call &call);
    void DeleteContractClassCascade(remote::Call &call);
    void CopyGroupTermsToAll(remote::Call &call);
    void RemoveClassPatient(remote::Call &call);
    void ApplyCostsToAllContracts(remote::Call &call);
};
