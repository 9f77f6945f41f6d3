// Normal classes and their discount rows.
#include "server/services/masterdata/NormalClasses.h"

#include "domain/patients/MasterDataRules.h"

using namespace MasterDataRules;

// Creates or renames the class, then brings its Classes_cost rows in line with the services in
// Proc_b. The names are taken by value because CompleteNames changes them.
int NormalClasses::SaveClass(int classId, QString nameA, QString nameE)
{
    int saved = 0;
    inTransaction([&] {
        if (!CompleteNames(nameA, nameE))
            refuse(QStringLiteral("Please enter Arabic or English name."));
        if (classId < 1) {
            // The maximum runs over contract classes too, as Class_id is shared: with 14 the
            // highest of all, the new class gets 15; an empty table gives 1.
            classId = scalar(QStringLiteral("Select IsNull(Max(Class_id), 0) + 1 From Classes")).toInt();
            run(QStringLiteral("Insert Into Classes (Class_id, Company_id, Name_a, Name_e) Values (?, 0, ?, ?)"),
                {classId, nameA, nameE});
        } else if (run(QStringLiteral(
                           "Update Classes Set Name_a = ?, Name_e = ? Where Class_id = ? And Company_id = 0"),
                       {nameA, nameE, classId})
                       .rowsAffected
                   == 0) {
            // The update matches only Company_id 0, so a contract class's number ends here as well
            // as a deleted one.
            refuse(QStringLiteral("Class %1 no longer exists.").arg(classId));
        }
        // Only missing rows are inserted, so saving again keeps the discounts already set.
        run(QStringLiteral("Insert Into Classes_cost (Class_id, Proc_id, Group_id, Pat_Disc, Co_disc) "
                           "Select ?, Proc_id, Group_id, 0, 0 From Proc_b Where Not (Exists (Select * From "
                           "Classes_cost Where (Class_id = ?) And (Classes_cost.Proc_id = Proc_b.Proc_id)))"),
            {classId, classId});
        run(QStringLiteral("Delete From Classes_cost Where Not (Exists (Select * From Proc_b Where "
                           "Proc_b.Proc_id = Classes_cost.Proc_id))"));
        saved = classId;
    });
    // `saved` may be set before the transaction has ended, so the error text decides.
    return m_error.isEmpty() ? saved : 0;
}

// The cost rows are deleted without testing Company_id; the refusal after the second delete is
// what brings them back for a contract class.
bool NormalClasses::DeleteClass(int classId)
{
    return inTransaction([&] {
        if (exists(QStringLiteral("Select Top 1 1 From Customers Where Class_id = ?"), {classId}))
            refuse(DeployedText());
        run(QStringLiteral("Delete From Classes_cost Where Class_id = ?"), {classId});
        if (run(QStringLiteral("Delete From Classes Where Class_id = ? And Company_id = 0"), {classId}).rowsAffected
            == 0)
            refuse(QStringLiteral("Class %1 no longer exists.").arg(classId));
    });
}

// Affected rows are not counted, so a class or group without rows is no refusal.
bool NormalClasses::SetDiscount(int classId, int groupId, bool allServices, Currency percent)
{
    return inTransaction([&] {
        const QVariant value = QVariant::fromValue(ClampDiscountPercent(percent));
        if (allServices)
            run(QStringLiteral("Update Classes_cost Set Pat_disc = ? Where (Class_id = ?)"), {value, classId});
        else
            run(QStringLiteral("Update Classes_cost Set Pat_disc = ? Where (Group_id = ?) And (Class_id = ?)"),
                {value, groupId, classId});
    });
}
