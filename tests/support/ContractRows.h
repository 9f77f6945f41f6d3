// The rows of contracted companies that the tests of the contract operations
// and screens put into a database copy: a company, a contract of it, and a
// contract's details (one class with a group row, an excepted service row, a
// special cost row and one patient).
#pragma once

#include <QString>

namespace testsupport {

inline QString CompanySql(int id, const QString &nameE)
{
    return QStringLiteral("Insert Into Company (Company_id, Name_a, Name_e, Is_active) Values (%1, 'شركة %1', '%2', 1)")
        .arg(id)
        .arg(nameE);
}

// In force from `start` to `stop` (read with the adjustment `adjust`),
// insurance company 2, paid in cash after the discount, in the warning,
// extending nothing.
inline QString ContractSql(int id, int company, int start, int stop, bool special = false, int adjust = 0)
{
    return QStringLiteral("Insert Into company_Contracts (Contract_id, Company_id, Is_active, IC_id, Policy_id, "
                          "Contract_Name_a, Contract_Name_e, Responsible_Name_a, Responsible_Name_e, Date_Contract, "
                          "Date_Start, Date_End, Date_Stop, Payment_type, Bear_Type, HasSpecialCost, Notes, "
                          "ExtendedContract_id, ShowWarning, iAdjust) Values (%1, %2, 1, 2, 'P-%1', 'عقد %1', 'C%1', "
                          "'م', 'R', %3, %3, %4, %4, 1, 1, %5, 'note %1', -1, 1, %6)")
        .arg(id)
        .arg(company)
        .arg(start)
        .arg(stop)
        .arg(special ? 1 : 0)
        .arg(adjust);
}

inline QString ContractDetailsSql(int contract, int classId, int patient)
{
    return QStringLiteral(
               "Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e, Day_Coverage, "
               "Year_Coverage, Chronic_Year_Coverage, Max_Day_Bear, Must_pay, IsMaxDayBear) "
               "Values (%1, %2, 'أ', 'A', 500, 5000, -1, 50, 1, 1);"
               "Insert Into Classes_Group_Info (Contract_id, Class_id, Group_id, Discount, Bear_Percent, "
               "Bear_Amount, Max_Day_Bear, Coverage, Bear_Type) Values (%1, %2, 2, 10, 20, -1, -1, -1, 1);"
               "Insert Into Classes_Service_Info (Contract_id, Class_id, Group_id, Proc_id, Is_Excepted, "
               "Discount, Bear_Percent, Bear_Amount, Coverage) Values (%1, %2, 2, 9, 1, 5, -1, 15, -1);"
               "Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) Values (%1, 2, 9, 55);"
               "Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id, Contract_Card_id) "
               "Values (%3, %1, %2, 'card-%3')")
        .arg(contract)
        .arg(classId)
        .arg(patient);
}

} // namespace testsupport
