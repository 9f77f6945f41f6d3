// The price list on the server: service groups and services saved, deleted
// and given their VAT together with the rows that depend on them, the
// normal classes' discount rows (Classes_cost) and the contract classes'
// coverage and cost rows (Classes_Group_Info, Classes_Service_Info,
// Contract_Service_Cost). Each operation is one transaction (DataOperation):
// a refusal or a failing statement leaves every table as it was.
#pragma once

#include "server/services/DataOperation.h"
#include "domain/patients/MasterDataRules.h"

#include "platform/base/Currency.h"

#include <QString>

struct ServiceGroupRow
{
    int id = 0; // below 1: the next number
    QString nameA, nameE;
    int clinicId = 0;
    Currency vat;
};

class PriceList : public DataOperation
{
public:
    using DataOperation::DataOperation;

    // Saves the group that had number `oldId` (below 1 for a new group) and
    // gives every contract class that has no coverage row for it one with
    // every term not set. Refused: the medicines' group, a number another group holds,
    // both names blank, a new number for a group that has services. A
    // renumbered group's coverage rows move with it. Answers the number
    // saved, 0 when refused.
    int SaveGroup(int oldId, ServiceGroupRow row);
    // Deletes a group without services with its coverage rows; the medicines' group is refused.
    bool DeleteGroup(int groupId);
    // Deletes a group with its services and every row that depends on them,
    // while none of its services is on an invoice line; the medicines' group is refused.
    bool DeleteGroupAndServices(int groupId);
    // Gives the group's VAT to its services and to every class, coverage
    // and contract cost row of the group and its services.
    bool ApplyGroupVat(int groupId);

    // Saves the service that had number `oldId` (below 1 for a new service).
    // A renumbered service's class prices, coverage rows and contract costs
    // move with it, which is refused while invoice lines name it. Every
    // contract class lacking a coverage row for the service gets one,
    // excepted, and every contract with classes lacking a cost row gets one
    // at the service's cost. Answers the number saved, 0 when refused.
    int SaveService(int oldId, ServiceRecord row);
    // Deletes a service with its class, coverage and contract cost rows,
    // refused once any invoice line exists.
    bool DeleteService(int serviceId);
    // Gives the service's VAT to its class, coverage and contract cost rows.
    bool ApplyServiceVat(int serviceId);

    static QString DeployedText()
    {
        return QStringLiteral("Can't delete or edit this record because it is already deployed.");
    }

private:
    void addGroupCoverage(int groupId);
    void addServiceCoverage(int groupId, int serviceId, qint64 cost);
    void deleteServiceRows(const QString &serviceCondition, const QVariantList &params);
};
