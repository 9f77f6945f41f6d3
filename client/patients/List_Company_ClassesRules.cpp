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

QString ClassServiceNamesSql()
{
    return QStringLiteral("Select Proc_id, name_a, Name_e From Proc_b;");
}

QString ClassGroupNamesSql()
{
    return QStringLiteral("Select * From Proc_a;");
}
