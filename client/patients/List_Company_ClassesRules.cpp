/*
 * Builds the query texts as plain strings, narrowing from contract to class to group; the ids are
 * integers, so they are inserted without quoting.
 */
#include "List_Company_ClassesRules.h"

QString ContractClassesSql(int contractId)
{
    return QStringLiteral("Select * From Contract_Classes Where (Contract_id = %1)  Order By Class_id; ")
        .arg(contractId);
}

QString ClassGroupRowsSql(int contractId, int classId)
{
    return QStringLiteral("Select * From Classes_Group_Info Where (Contract_id = %1) And (Class_id = %2) "
                          "Order By Group_id;")
        .arg(contractId)
        .arg(classId);
}

QString ClassServiceRowsSql(int contractId, int classId, int groupId)
{
    return QStringLiteral("Select * From Classes_Service_Info Where (Contract_id = %1) And (Class_id = %2) "
                          "And (Group_id = %3) Order By Proc_id;")
        .arg(contractId)
        .arg(classId)
        .arg(groupId);
}

// A bare condition without Where, for the caller to place in its own query; contract 7 and class 2
// give Contract_id=7 And Contract_class_id=2.
QString ClassUseCriteria(int contractId, int classId)
{
    return QStringLiteral("Contract_id=%1 And Contract_class_id=%2").arg(contractId).arg(classId);
}

QString ClassGroupNamesSql()
{
    return QStringLiteral("Select * From Proc_a;");
}
