// The master lists' SQL texts.
#include "client/patients/MasterListsSql.h"

namespace MasterListsSql {

// Returns SELECT texts, and one bare criterion, for the master lists to send to the server. Most
// are constant; the others take integer keys through QString::arg, so no quoting or escaping is
// needed. Nothing is run or kept here.
QString ClinicsSql()
{
    return QStringLiteral("Select * From LClinic Order By Item_id;");
}

QString ClinicFormTypesSql()
{
    return QStringLiteral("Select * From FormTypes where Item_ID<>2");
}

QString DepartmentCodesSql()
{
    return QStringLiteral("Select * From DHSDepartmentCodes ");
}

QString ServiceGroupsSql()
{
    return QStringLiteral("Select * From Proc_a Order By Item_id;");
}

QString GroupClinicsSql()
{
    return QStringLiteral(" select * from LClinic ");
}

// A condition, not a statement: the caller puts it after Where on a table that has Proc_id. The
// outer parentheses let it be joined with other conditions. Group 3 gives the services whose
// Group_id=3.
QString GroupServicesUsedCriteria(int groupId)
{
    return QStringLiteral("(Proc_id in (select Proc_b.Proc_id from Proc_b where Proc_b.Group_id=%1))").arg(groupId);
}

QString NumberedServiceGroupsSql()
{
    return QStringLiteral("Select * From Proc_a where Item_id >0 Order By Item_id;");
}

QString GroupServicesSql(int groupId)
{
    return QStringLiteral("Select * From Proc_b Where Group_id = %1 Order By Proc_id").arg(groupId);
}

QString ServiceNamesSql()
{
    return QStringLiteral("Select Proc_id, name_a, Name_e From Proc_b;");
}

QString InsuranceCompaniesSql()
{
    return QStringLiteral("Select * From InsuranceCompany Order By IC_id;");
}

QString ClaimTypesSql()
{
    return QStringLiteral(" Select * from TCliamType ");
}

QString DiagnosisCodesSql()
{
    return QStringLiteral(" Select [DiagnosisCodes].*  From [DiagnosisCodes] ORDER BY [DxCode]");
}

QString DiagnosisCodeTypesSql()
{
    return QStringLiteral("   Select    *   From  [DiagnosisCodeTypes]");
}

QString NormalClassesSql()
{
    return QStringLiteral("Select * From Classes Where Company_id =0 Order By Class_id;");
}

// Each arg call fills the lowest marker left, so the order of the calls matters: group 4 and class
// 2 give Group_id = 4 and Class_id = 2. Both are int, so the compiler would not notice a swap.
QString ClassDiscountsSql(int groupId, int classId)
{
    return QStringLiteral("Select * From Classes_cost  Where (Group_id = %1) and  (Class_id = %2)  Order By Proc_id; ")
        .arg(groupId)
        .arg(classId);
}

// Filled in the same order, group first and contract second.
QString ContractServiceCostsSql(int groupId, int contractId)
{
    return QStringLiteral("Select * From Contract_Service_Cost Where (Group_id = %1) And  (Contract_id= %2) "
                          "Order By Proc_id; ")
        .arg(groupId)
        .arg(contractId);
}

QString TechnicianClinicsSql()
{
    return QStringLiteral("Select * From LClinic Order By Item_id");
}

QString ClinicTechniciansSql(int clinicId)
{
    return QStringLiteral("Select * From technical_b Where Clinic_id = %1 Order By Tech_id").arg(clinicId);
}

} // namespace MasterListsSql
