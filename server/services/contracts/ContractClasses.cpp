// The classes of a contract and its special costs.
#include "server/services/contracts/ContractClasses.h"

#include "server/core/ServerCalendar.h"
#include "domain/patients/ContractRules.h"
#include "domain/patients/MasterDataRules.h"

#include "platform/base/Currency.h"

namespace {

// fromValue stores the Currency as its own type in the variant, so the amount is not turned into a
// floating-point number on the way.
QVariant money(Currency value)
{
    return QVariant::fromValue(value);
}

} // namespace

// A saved class is only updated and leaves the lambda early. A new one also gets its group and
// service rows, which need the class number settled before them.
int ContractClasses::SaveClass(int oldId, ContractClassRow row)
{
    int saved = 0;
    inTransaction([&] {
        if (!MasterDataRules::CompleteNames(row.nameA, row.nameE))
            refuse(NamesText());
        if (!exists(QStringLiteral("Select 1 From Company_Contracts Where Contract_id = ?"), {row.contractId}))
            refuse(QStringLiteral("Contract %1 no longer exists.").arg(row.contractId));
        const bool isNew = oldId < 1;
        if (!isNew
            && !exists(QStringLiteral("Select 1 From Contract_Classes Where Contract_id = ? And Class_id = ?"),
                       {row.contractId, oldId}))
            refuse(QStringLiteral("Class %1 no longer exists.").arg(oldId));
        // Classes are numbered within their contract. With classes 1 to 3 the next is 4, and
        // another contract may have a class 4 of its own; the first class of a contract gets 1.
        if (row.id < 1)
            row.id = isNew ? scalar(QStringLiteral("Select IsNull(Max(Class_id), 0) + 1 From Contract_Classes "
                                                   "Where Contract_id = ?"),
                                    {row.contractId})
                                 .toInt()
                           : oldId;
        // Skipped when a saved class keeps its number, since it would find itself. For a new class
        // the number always differs from oldId, so a number given by the caller is checked too.
        if (row.id != oldId
            && exists(QStringLiteral("Select 1 From Contract_Classes Where Contract_id = ? And "
                                     "Class_id = ?"),
                      {row.contractId, row.id}))
            refuse(ClassIdExistsText());
        patients::ClassTermsRow terms;
        patients::CheckClassTerms(patients::ShownClassTerms(row.terms), &terms);
        // The contract number stands last on purpose: it fills the last column of the Insert and
        // the first Where parameter of the Update, which then needs only oldId added. Columns and
        // values must be changed together.
        const QVariantList values{row.id,
                                  row.nameA,
                                  row.nameE,
                                  money(terms.dayCoverage),
                                  money(terms.yearCoverage),
                                  money(terms.chronicYearCoverage),
                                  money(terms.maxDayBear),
                                  row.mustPay,
                                  terms.isMaxDayBear,
                                  row.contractId};
        if (!isNew) {
            run(QStringLiteral("Update Contract_Classes Set Class_id = ?, Name_a = ?, Name_e = ?, Day_Coverage = ?, "
                               "Year_Coverage = ?, Chronic_Year_Coverage = ?, Max_Day_Bear = ?, Must_pay = ?, "
                               "IsMaxDayBear = ? Where Contract_id = ? And Class_id = ?"),
                values + QVariantList{oldId});
            if (row.id != oldId)
                for (const char *table : {"Classes_Group_Info", "Classes_Service_Info"})
                    run(QStringLiteral("Update %1 Set Class_id = ? Where Contract_id = ? And Class_id = ?")
                            .arg(QLatin1String(table)),
                        {row.id, row.contractId, oldId});
            saved = row.id;
            // Leaves only the lambda, and the transaction ends normally. The rows below are for
            // new classes, so saving an old class does not fill in rows for groups added to Proc_a
            // since.
            return;
        }
        run(QStringLiteral("Insert Into Contract_Classes (Class_id, Name_a, Name_e, Day_Coverage, Year_Coverage, "
                           "Chronic_Year_Coverage, Max_Day_Bear, Must_pay, IsMaxDayBear, Contract_id) "
                           "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
        WriteTransaction::checkpoint("class added");
        // Gives the new class one row for each group in Proc_a, with -1 in the five term columns
        // and 0 as the bear type. Groups that already have a row under this contract and class
        // number are left as they are.
        run(QStringLiteral("Insert Into Classes_Group_Info (Contract_id, Class_id, Group_id, Discount, Bear_Percent, "
                           "Bear_Amount, Max_Day_Bear, Coverage, Bear_Type) "
                           "Select ?, ?, a.Item_id, -1, -1, -1, -1, -1, 0 From Proc_a a Where Not Exists "
                           "(Select 1 From Classes_Group_Info g Where g.Contract_id = ? And g.Class_id = ? "
                           "And g.Group_id = a.Item_id)"),
            {row.contractId, row.id, row.contractId, row.id});
        run(QStringLiteral("Insert Into Classes_Service_Info (Contract_id, Class_id, Group_id, Proc_id, Is_Excepted, "
                           "Discount, Bear_Percent, Bear_Amount, Coverage) "
                           "Select ?, ?, b.Group_id, b.Proc_id, 0, -1, -1, -1, -1 From Proc_b b Where Not Exists "
                           "(Select 1 From Classes_Service_Info s Where s.Contract_id = ? And s.Class_id = ? "
                           "And s.Group_id = b.Group_id)"),
            {row.contractId, row.id, row.contractId, row.id});
        saved = row.id;
    });
    return m_error.isEmpty() ? saved : 0;
}

// Invoices are looked at first; then the patients' rows of the class, its terms and the class
// itself are deleted. Patients of the class lose their row in this contract and are not moved to
// another class.
bool ContractClasses::DeleteClassCascade(int contract, int classId)
{
    return inTransaction([&] {
        if (exists(QStringLiteral("Select Top 1 1 From Bills_a Where Contract_id = ? And Contract_class_id = ?"),
                   {contract, classId}))
            refuse(DeployedText());
        run(QStringLiteral("Delete From Customer_Contracts Where Contract_id = ? And Contract_Class_id = ?"),
            {contract, classId});
        for (const char *table : {"Classes_Group_Info", "Classes_Service_Info"})
            run(QStringLiteral("Delete From %1 Where Contract_id = ? And Class_id = ?").arg(QLatin1String(table)),
                {contract, classId});
        // Whether the class existed is learnt only from this last delete. A refusal here also
        // takes back the deletes above it.
        if (run(QStringLiteral("Delete From Contract_Classes Where Contract_id = ? And Class_id = ?"),
                {contract, classId})
                .rowsAffected
            == 0)
            refuse(QStringLiteral("Class %1 no longer exists.").arg(classId));
    });
}

// Copies the terms of one group over those of all groups of the same class. Group rows that do not
// exist are not added.
bool ContractClasses::CopyGroupTermsToAll(int contract, int classId, int groupId)
{
    return inTransaction([&] {
        // The columns are read in the order in which the Update below sets them, so the row can be
        // passed on as its parameters. Nulls are replaced on the way: -1 for the terms, 0 for the
        // bear type.
        const sql::SqlResult r =
            run(QStringLiteral("Select IsNull(Discount, -1), IsNull(Bear_Percent, -1), "
                               "IsNull(Bear_Amount, -1), IsNull(Max_Day_Bear, -1), "
                               "IsNull(Coverage, -1), IsNull(Bear_Type, 0) From Classes_Group_Info "
                               "Where Contract_id = ? And Class_id = ? And Group_id = ?"),
                {contract, classId, groupId});
        if (r.rows.isEmpty())
            refuse(QStringLiteral("Group %1 of class %2 no longer exists.").arg(groupId).arg(classId));
        QVariantList values = r.rows[0];
        values << contract << classId;
        // There is no condition on the group, so the source row is written as well. It keeps its
        // values, except that its nulls become the replacements read above.
        run(QStringLiteral("Update Classes_Group_Info Set Discount = ?, Bear_Percent = ?, Bear_Amount = ?, "
                           "Max_Day_Bear = ?, Coverage = ?, Bear_Type = ? Where Contract_id = ? And Class_id = ?"),
            values);
    });
}

// The answer is the number of contracts gone through. A 0 may mean a failure or that no other
// contract qualified; only m_error tells which.
int ContractClasses::ApplyCostsToAllContracts(int contract, int today)
{
    int changed = 0;
    inTransaction([&] {
        if (!exists(QStringLiteral("Select 1 From Company_Contracts Where Contract_id = ?"), {contract}))
            refuse(QStringLiteral("Contract %1 no longer exists.").arg(contract));
        // Today is the working calendar's; each contract's stop is read with its own adjustment.
        const long long day = days::RealDay(today, servercalendar::ReadWorkingCalendar(m_conn).iHijriAdjust);
        if (day == 0)
            refuse(QStringLiteral("%1 is no day of its calendar.").arg(today));
        // Adds no restriction by company, so the active contracts of all companies are candidates.
        // The contract the costs come from is left out.
        const sql::SqlResult targets =
            run(QStringLiteral("Select Contract_id From Company_Contracts Where Is_Active = 1 And ")
                    + patients::ContractDateSql({}, QStringLiteral("Date_Stop"), {day + 1, 0})
                    + QStringLiteral(" And Contract_id <> ? Order By Contract_id"),
                {contract});
        for (const auto &t : targets.rows) {
            // Exists keeps a service that the source lacks from getting a null cost. Say the
            // source has A at 50 and B at 80, and the target A at 40 and C at 30: the target ends
            // with A at 50 and C still at 30, and B is not added.
            run(QStringLiteral("Update Contract_Service_Cost Set Cost = (Select s.Cost From Contract_Service_Cost s "
                               "Where s.Contract_id = ? And s.Group_id = Contract_Service_Cost.Group_id "
                               "And s.Proc_id = Contract_Service_Cost.Proc_id) Where Contract_id = ? And Exists "
                               "(Select 1 From Contract_Service_Cost s Where s.Contract_id = ? "
                               "And s.Group_id = Contract_Service_Cost.Group_id "
                               "And s.Proc_id = Contract_Service_Cost.Proc_id)"),
                {contract, t.value(0), contract});
            // Counted for each target, even when it shares no service with the source and none of
            // its costs changed.
            ++changed;
        }
    });
    return m_error.isEmpty() ? changed : 0;
}

// Takes no class number: the patient's rows under the contract go whatever their class. A patient
// who has none is not refused, and the answer is still true.
bool ContractClasses::RemoveClassPatient(int contract, qint64 custId)
{
    return inTransaction([&] {
        const QVariant cust = QVariant::fromValue(Currency::fromUnits(custId));
        // The look for invoices covers the whole contract too, so one invoice under any of its
        // classes keeps the patient in.
        if (exists(QStringLiteral("Select Top 1 1 From Bills_a Where Contract_id = ? And Cust_id = ?"),
                   {contract, cust}))
            refuse(PatientDeployedText());
        run(QStringLiteral("Delete From Customer_Contracts Where Contract_id = ? And Cust_id = ?"), {contract, cust});
    });
}
