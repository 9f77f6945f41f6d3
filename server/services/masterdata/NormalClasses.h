// The normal classes (classes of patients without a contract, Company_id 0)
// and their discount rows on the server: a class is saved together with one
// Classes_cost row per service it lacks, deleted together with its rows, and
// given one discount for a group or for all its services. Each operation is
// one transaction (DataOperation).
#pragma once

#include "server/services/DataOperation.h"

#include "platform/base/Currency.h"

#include <QString>

class NormalClasses : public DataOperation
{
public:
    using DataOperation::DataOperation;

    // Saves the class (0 or below: a new class under the next number of all
    // classes) with its names completed; then every service it has no row
    // for gets one with both discounts 0, and the rows of services that no
    // longer exist go, for every class. Answers the class number, 0 when
    // refused.
    int SaveClass(int classId, QString nameA, QString nameE);
    // Deletes a class no patient has, with its discount rows.
    bool DeleteClass(int classId);
    // Sets the patient discount of the class's services of the group (all
    // its services when `allServices`), clamped to 0-100.
    bool SetDiscount(int classId, int groupId, bool allServices, Currency percent);

    static QString DeployedText() { return QStringLiteral("Can't delete this record because it is already deployed."); }
};
