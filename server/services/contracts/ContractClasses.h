// The classes of a contract and its special costs on the server: a class is
// saved with its terms, and a new one gets a group row per service group and
// a service row per service with every setting not set; a class is deleted
// with its rows and its patients' links, refused while an invoice names it;
// one group row's terms are given to every group of its class; a contract's
// special costs are given to the other contracts in force; a patient is
// taken off a contract while no invoice of his names it. Each operation is
// one transaction (DataOperation).
#pragma once

#include "server/services/DataOperation.h"
#include "domain/patients/ClassTerms.h"

#include <QString>

struct ContractClassRow
{
    int contractId = 0;
    int id = 0; // below 1: one more than the contract's largest class
    QString nameA, nameE;
    patients::ClassTermsRow terms;
    bool mustPay = false;
};

class ContractClasses : public DataOperation
{
public:
    using DataOperation::DataOperation;

    // Saves the class that had number `oldId` (below 1 for a new one). Its
    // terms are stored as the screen shows them: a value not above 0 as -1.
    // Refused: both names blank, a number the contract holds, a contract that
    // no longer exists. Answers the number saved, 0 when refused.
    int SaveClass(int oldId, ContractClassRow row);
    // Deletes the class with its patients' links, group and service rows;
    // refused while an invoice names the contract and class.
    bool DeleteClassCascade(int contract, int classId);
    // Gives every group row of the class the stored terms of one of them
    // (a missing value as -1, never null).
    bool CopyGroupTermsToAll(int contract, int classId, int groupId);
    // Gives every contract in force after today (active, stopping after it,
    // by real days; `today` is the working calendar's date and one that
    // names no day is refused) the costs of `contract` for the services both
    // have; a service without a counterpart keeps its cost. Answers how many
    // contracts were given them.
    int ApplyCostsToAllContracts(int contract, int today);
    // Takes the patient off the contract, while no invoice of his names it.
    bool RemoveClassPatient(int contract, qint64 custId);

    static QString NamesText() { return QStringLiteral("Please enter Arabic or English name."); }
    static QString ClassIdExistsText() { return QStringLiteral("Class id exists."); }
    static QString DeployedText() { return QStringLiteral("Can't delete this record because it is already deployed."); }
    static QString PatientDeployedText()
    {
        return QStringLiteral("Can't delete record because it appears in another related data.");
    }
};
