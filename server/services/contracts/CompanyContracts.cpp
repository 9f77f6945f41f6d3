// Contracted companies and their contracts.
#include "server/services/contracts/CompanyContracts.h"

#include "server/core/ServerCalendar.h"
#include "platform/base/RealDates.h"

#include "common/ContractDates.h"
#include "domain/patients/ContractRules.h"
#include "domain/patients/MasterDataRules.h"

namespace {

// The rows that belong to a contract, in the order they are deleted.
const char *const detailTables[] = {"Customer_Contracts", "Classes_Group_Info", "Classes_Service_Info",
                                    "Contract_Service_Cost", "Contract_Classes"};

// A name in one language stands for a blank one in the other; both may stay blank.
void copyBlankName(QString &a, QString &e)
{
    // With a = "" and e = "Huda" both end up "Huda". When both are blank, a takes e's equally
    // blank text and nothing is refused, unlike the company's names, which must not both be blank.
    if (a.trimmed().isEmpty())
        a = e;
    else if (e.trimmed().isEmpty())
        e = a;
}

} // namespace

// Runs inside the caller's transaction, so the contract is checked in the same transaction that
// goes on to write.
void CompanyContracts::requireContract(int contract)
{
    if (!exists(QStringLiteral("Select 1 From Company_Contracts Where Contract_id = ?"), {contract}))
        refuse(QStringLiteral("Contract %1 no longer exists.").arg(contract));
}

// The checks come first, then the company row, then its contracts: their company number when that
// changed, and their names in every case.
int CompanyContracts::SaveCompany(int oldId, CompanyRow row)
{
    int saved = 0;
    inTransaction([&] {
        if (!MasterDataRules::CompleteNames(row.nameA, row.nameE))
            refuse(NamesText());
        const bool isNew = oldId < 1;
        if (!isNew && !exists(QStringLiteral("Select 1 From Company Where Company_id = ?"), {oldId}))
            refuse(QStringLiteral("Company %1 no longer exists.").arg(oldId));
        // The number is taken here, inside the transaction. With 7 as the highest number a new
        // company gets 8; with no companies IsNull turns the empty Max into 0 and the first one
        // gets 1. A saved company with no number given keeps its old one.
        if (row.id < 1)
            row.id =
                isNew ? scalar(QStringLiteral("Select IsNull(Max(Company_id), 0) + 1 From Company")).toInt() : oldId;
        // A saved company that keeps its number skips this check, since it would find its own row.
        // For a new one oldId is below 1 and row.id at least 1, so the check always runs.
        if (row.id != oldId && exists(QStringLiteral("Select 1 From Company Where Company_id = ?"), {row.id}))
            refuse(CompanyIdExistsText());
        if (isNew) {
            run(QStringLiteral("Insert Into Company (Company_id, Name_a, Name_e, Is_active) Values (?, ?, ?, ?)"),
                {row.id, row.nameA, row.nameE, row.isActive});
        } else {
            run(QStringLiteral("Update Company Set Company_id = ?, Name_a = ?, Name_e = ?, Is_active = ? "
                               "Where Company_id = ?"),
                {row.id, row.nameA, row.nameE, row.isActive, oldId});
            // The contracts must move to the new number before the names are written below,
            // because that statement finds them by row.id.
            if (row.id != oldId)
                run(QStringLiteral("Update Company_Contracts Set Company_id = ? Where Company_id = ?"),
                    {row.id, oldId});
        }
        run(QStringLiteral(
                "Update Company_Contracts Set Contract_Name_a = ?, Contract_Name_e = ? Where Company_id = ?"),
            {row.nameA, row.nameE, row.id});
        saved = row.id;
    });
    // saved is set before the transaction has ended, so on its own it does not prove that the
    // company was stored. m_error decides, and a failure gives 0.
    return m_error.isEmpty() ? saved : 0;
}

// Reads the setting anew on each call. The callers use it to name a real day or to write a date
// under the adjustment in force.
int CompanyContracts::workingAdjust()
{
    return servercalendar::ReadWorkingCalendar(m_conn).iHijriAdjust;
}

// Periods are compared here and not in the SQL because each row's dates must be read with that
// row's own adjustment, a null one as 0. The period tested runs to Date_Stop, not Date_End, so a
// contract stopped early leaves its later days free for another one.
void CompanyContracts::checkOverlap(int company, int contract, const patients::ContractDates &period)
{
    const sql::SqlResult others = run(QStringLiteral("Select Date_Start, Date_Stop, IsNull(iAdjust, 0) From "
                                                     "Company_Contracts Where Company_id = ? And Contract_id <> ?"),
                                      {company, contract});
    for (const auto &other : others.rows)
        if (patients::ContractPeriodsOverlap(period,
                                             {other.value(0).toInt(), other.value(1).toInt(), other.value(2).toInt()}))
            refuse(OverlapText());
}

// The order matters: the dates are checked as they came, then brought under the working
// adjustment, then tested for overlap, and only then written. The overlap test needs the final
// dates together with the adjustment they are stored under.
int CompanyContracts::SaveContract(int oldId, ContractRow row, bool addServiceCosts)
{
    int saved = 0;
    inTransaction([&] {
        const bool isNew = oldId < 1;
        // The refusing cases have no break: they count on refuse leaving the whole lambda, and
        // would otherwise fall into the next case.
        switch (patients::CheckContractDates(row.dateStart, row.dateEnd, row.dateContract, row.dateStop)) {
        case patients::ContractDatesFault::Missing:
            refuse(DatesMissingText());
        case patients::ContractDatesFault::EndNotAfterStart:
            refuse(EndBeforeStartText());
        case patients::ContractDatesFault::NotADay:
            refuse(NotADayText());
        case patients::ContractDatesFault::None:
            break;
        }
        // The contract carries a copy of the company's names, read here and not taken from the
        // caller. SaveCompany writes the same two columns again when the company is renamed.
        const sql::SqlResult company =
            run(QStringLiteral("Select Name_a, Name_e From Company Where Company_id = ?"), {row.companyId});
        if (company.rows.isEmpty())
            refuse(QStringLiteral("Company %1 no longer exists.").arg(row.companyId));
        QString nameA = company.rows[0].value(0).toString(), nameE = company.rows[0].value(1).toString();
        if (!MasterDataRules::CompleteNames(nameA, nameE))
            refuse(NamesText());
        copyBlankName(row.responsibleA, row.responsibleE);

        // The dates are written under the adjustment in force; a saved
        // contract's dates that come back as stored keep their days.
        const int adjust = workingAdjust();
        int oldEnd = 0;
        if (!isNew) {
            const sql::SqlResult stored = run(QStringLiteral("Select Date_Contract, Date_Start, Date_End, Date_Stop, "
                                                             "IsNull(iAdjust, 0) From Company_Contracts "
                                                             "Where Contract_id = ?"),
                                              {oldId});
            if (stored.rows.isEmpty())
                refuse(QStringLiteral("Contract %1 no longer exists.").arg(oldId));
            const QVariantList &was = stored.rows[0];
            oldEnd = was.value(2).toInt();
            // This must come before any date is rewritten, because it compares the stop with the
            // end as stored. If the end was 31 December, the stop too, and the end is now moved to
            // 30 June, the stop becomes 30 June as well.
            row.dateStop = patients::StopDateAtSave(false, oldEnd, row.dateEnd, row.dateStop);
            const int storedAdjust = was.value(4).toInt();
            // Only a date equal to the stored one is converted from the stored adjustment to the
            // one in force. A date that differs was newly entered under the working calendar and
            // stays as typed.
            const auto keepDay = [&](int &date, int storedDate) {
                if (date == storedDate)
                    date = days::SameDayUnder(date, storedAdjust, adjust);
            };
            // Has to be noted before keepDay changes the end. Say the end is moved back onto the
            // stored stop: the end is new and stays as typed, while the stop equals its stored
            // value and would be converted, so the two could part by a day. Copying the end keeps
            // them equal.
            const bool stopFollowsEnd = row.dateStop == row.dateEnd;
            keepDay(row.dateContract, was.value(0).toInt());
            keepDay(row.dateStart, was.value(1).toInt());
            keepDay(row.dateEnd, oldEnd);
            if (stopFollowsEnd)
                row.dateStop = row.dateEnd;
            else
                keepDay(row.dateStop, was.value(3).toInt());
        } else {
            row.dateStop = patients::StopDateAtSave(true, 0, row.dateEnd, row.dateStop);
        }
        // Contract numbers run over all companies, so the highest one is sought without a company
        // condition.
        if (row.id < 1)
            row.id =
                isNew ? scalar(QStringLiteral("Select IsNull(Max(Contract_id), 0) + 1 From Company_Contracts")).toInt()
                      : oldId;
        if (row.id != oldId
            && exists(QStringLiteral("Select 1 From Company_Contracts Where Contract_id = ?"), {row.id}))
            refuse(ContractIdExistsText());
        // The row still has its old number at this point. When contract 5 is renumbered to 9,
        // leaving out 9 would make it collide with its own stored period, so oldId is the one left
        // out.
        checkOverlap(row.companyId, isNew ? row.id : oldId, {row.dateStart, row.dateStop, adjust});

        // The order serves both statements below: it follows the column list of the Insert and the
        // Set list of the Update. The Update adds oldId at the end for its Where. A new column
        // must go into all three at the same place.
        const QVariantList values{row.id,      row.companyId,    row.icId,           row.policyId,     nameA,
                                  nameE,       row.responsibleA, row.responsibleE,   row.dateContract, row.dateStart,
                                  row.dateEnd, row.dateStop,     row.hasSpecialCost, row.notes,        adjust};
        if (isNew) {
            run(QStringLiteral("Insert Into Company_Contracts (Contract_id, Company_id, IC_id, Policy_id, "
                               "Contract_Name_a, Contract_Name_e, Responsible_Name_a, Responsible_Name_e, "
                               "Date_Contract, Date_Start, Date_End, Date_Stop, HasSpecialCost, Notes, iAdjust, "
                               "Is_active, Payment_type, Bear_Type, ShowWarning, ExtendedContract_id) "
                               "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0, 1, -1)"),
                values);
        } else {
            run(QStringLiteral(
                    "Update Company_Contracts Set Contract_id = ?, Company_id = ?, IC_id = ?, Policy_id = ?, "
                    "Contract_Name_a = ?, Contract_Name_e = ?, Responsible_Name_a = ?, "
                    "Responsible_Name_e = ?, Date_Contract = ?, Date_Start = ?, Date_End = ?, "
                    "Date_Stop = ?, HasSpecialCost = ?, Notes = ?, iAdjust = ? Where Contract_id = ?"),
                values + QVariantList{oldId});
            // The detail rows and the link of the contract that this one extends hold the old
            // number, so they are moved along with it.
            if (row.id != oldId) {
                for (const char *table : detailTables)
                    run(QStringLiteral("Update %1 Set Contract_id = ? Where Contract_id = ?").arg(QLatin1String(table)),
                        {row.id, oldId});
                run(QStringLiteral(
                        "Update Company_Contracts Set ExtendedContract_id = ? Where ExtendedContract_id = ?"),
                    {row.id, oldId});
            }
        }
        // Comes after the contract is written and renumbered, so the cost rows already there are
        // found under row.id. Not Exists leaves their costs alone: a service that has its own cost
        // in the contract keeps it, and a second run adds nothing.
        if (addServiceCosts) {
            WriteTransaction::checkpoint("contract saved");
            run(QStringLiteral("Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) "
                               "Select ?, b.Group_id, b.Proc_id, b.Cost From Proc_b b Where Not Exists "
                               "(Select 1 From Contract_Service_Cost c Where c.Contract_id = ? "
                               "And c.Group_id = b.Group_id And c.Proc_id = b.Proc_id)"),
                {row.id, row.id});
        }
        saved = row.id;
    });
    return m_error.isEmpty() ? saved : 0;
}

// Leaves the contract's own row in place. The table names are put into the text because SQL takes
// no parameter there; they come only from the fixed list above.
void CompanyContracts::deleteDetails(int contract)
{
    for (const char *table : detailTables)
        run(QStringLiteral("Delete From %1 Where Contract_id = ?").arg(QLatin1String(table)), {contract});
}

// The destination is emptied first, its patients included, so with withPatients false it ends up
// without patient rows. The caller must make sure that both contracts exist and differ.
void CompanyContracts::copyDetails(int source, int destination, bool withPatients)
{
    deleteDetails(destination);
    WriteTransaction::checkpoint("destination details deleted");
    // For a source that does not exist the inner Select would give null and wipe the mark, which
    // is why CopyContractDetails checks the source beforehand.
    run(QStringLiteral(
            "Update Company_Contracts Set HasSpecialCost = "
            "(Select s.HasSpecialCost From Company_Contracts s Where s.Contract_id = ?) Where Contract_id = ?"),
        {source, destination});
    WriteTransaction::checkpoint("special cost mark copied");
    run(QStringLiteral("Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) "
                       "Select ?, Group_id, Proc_id, Cost From Contract_Service_Cost Where Contract_id = ?"),
        {destination, source});
    // Class_id is copied as it is, so the group, service and patient rows copied below still point
    // to the right class under the new contract number.
    run(QStringLiteral("Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e, Day_Coverage, "
                       "Year_Coverage, Chronic_Year_Coverage, Max_Day_Bear, Must_pay, IsMaxDayBear) "
                       "Select ?, Class_id, Name_a, Name_e, Day_Coverage, Year_Coverage, Chronic_Year_Coverage, "
                       "Max_Day_Bear, Must_pay, IsMaxDayBear From Contract_Classes Where Contract_id = ?"),
        {destination, source});
    run(QStringLiteral("Insert Into Classes_Group_Info (Contract_id, Class_id, Group_id, Discount, Bear_Percent, "
                       "Bear_Amount, Max_Day_Bear, Coverage, Bear_Type) "
                       "Select ?, Class_id, Group_id, Discount, Bear_Percent, Bear_Amount, Max_Day_Bear, Coverage, "
                       "Bear_Type From Classes_Group_Info Where Contract_id = ?"),
        {destination, source});
    run(QStringLiteral("Insert Into Classes_Service_Info (Contract_id, Class_id, Group_id, Proc_id, Is_Excepted, "
                       "Discount, Bear_Percent, Bear_Amount, Coverage) "
                       "Select ?, Class_id, Group_id, Proc_id, Is_Excepted, Discount, Bear_Percent, Bear_Amount, "
                       "Coverage From Classes_Service_Info Where Contract_id = ?"),
        {destination, source});
    if (withPatients)
        run(QStringLiteral("Insert Into Customer_Contracts (Contract_id, Cust_id, Contract_Class_id, Contract_Card_id) "
                           "Select ?, Cust_id, Contract_Class_id, Contract_Card_id From Customer_Contracts "
                           "Where Contract_id = ?"),
            {destination, source});
}

bool CompanyContracts::CopyContractDetails(int source, int destination, bool withPatients)
{
    return inTransaction([&] {
        // copyDetails deletes the destination's rows before it reads the source's. With one
        // contract as both, there would be nothing left to copy.
        if (source == destination)
            refuse(QStringLiteral("A contract cannot be copied over itself."));
        requireContract(source);
        requireContract(destination);
        copyDetails(source, destination, withPatients);
    });
}

// Adds the new row, copies the details into it and then links the source to it. The link comes
// last, once the new number and its row exist.
int CompanyContracts::ExtendContract(int source, int today)
{
    int added = 0;
    inTransaction([&] {
        if (!dates::IsRealIntDate(today))
            refuse(NotADayText());
        const sql::SqlResult r = run(QStringLiteral("Select Company_id, Date_Start, Date_Stop, IsNull(iAdjust, 0) "
                                                    "From Company_Contracts Where Contract_id = ?"),
                                     {source});
        if (r.rows.isEmpty())
            refuse(QStringLiteral("Contract %1 no longer exists.").arg(source));
        const int company = r.rows[0].value(0).toInt();
        const int adjust = r.rows[0].value(3).toInt();
        // The follow-on contract is written in the source's calendar and
        // under its adjustment, today as its contract date among them.
        const ExtendedDates dates = ExtendedContractDates(r.rows[0].value(1).toInt(), r.rows[0].value(2).toInt());
        if (!dates.ok())
            refuse(OverlapText());
        // Today arrives under the working adjustment, but the new row stores the source's
        // adjustment. The date is converted so that it still names the same day there.
        const int signedOn = days::SameDayUnder(today, workingAdjust(), adjust);
        const int id = scalar(QStringLiteral("Select IsNull(Max(Contract_id), 0) + 1 From Company_Contracts")).toInt();
        // The new number belongs to no row yet, so the source itself is among the contracts
        // compared, as is a follow-on it may already have.
        checkOverlap(company, id, {dates.start, dates.end, adjust});
        // The names come from Company, not from the source row. The new contract's end is passed
        // twice, for Date_End and Date_Stop, so it runs its full term.
        run(QStringLiteral(
                "Insert Into Company_Contracts (Contract_id, Company_id, Is_active, IC_id, Policy_id, "
                "Contract_Name_a, Contract_Name_e, Responsible_Name_a, Responsible_Name_e, Date_Contract, "
                "Date_Start, Date_End, Date_Stop, Payment_type, Bear_Type, Notes, ExtendedContract_id, "
                "ShowWarning, HasSpecialCost, iAdjust) "
                "Select ?, s.Company_id, s.Is_active, s.IC_id, s.Policy_id, c.Name_a, c.Name_e, "
                "s.Responsible_Name_a, s.Responsible_Name_e, ?, ?, ?, ?, s.Payment_type, s.Bear_Type, "
                "s.Notes, -1, 1, 0, ? From Company_Contracts s Join Company c On c.Company_id = s.Company_id "
                "Where s.Contract_id = ?"),
            {id, signedOn, dates.start, dates.end, dates.end, adjust, source});
        // An Insert fed by a Select that finds nothing adds no row and raises no error. The join
        // to Company finds nothing when the company's row is gone, and only this look for the new
        // number shows it.
        if (!exists(QStringLiteral("Select 1 From Company_Contracts Where Contract_id = ?"), {id}))
            refuse(QStringLiteral("Company %1 no longer exists.").arg(company));
        WriteTransaction::checkpoint("extension added");
        // This also copies the source's HasSpecialCost over the 0 just inserted, so the mark has
        // to be cleared again after the copy and not before it.
        copyDetails(source, id, true);
        // The follow-on contract starts without special costs of its own.
        run(QStringLiteral("Update Company_Contracts Set HasSpecialCost = 0 Where Contract_id = ?"), {id});
        // deleteContract undoes exactly these two values when the follow-on contract is deleted.
        run(QStringLiteral(
                "Update Company_Contracts Set ShowWarning = 0, ExtendedContract_id = ? Where Contract_id = ?"),
            {id, source});
        added = id;
    });
    return m_error.isEmpty() ? added : 0;
}

// Stops at the first table with a matching row. A failing statement is not caught here: under
// checkUnused it ends the transaction, under usedWhere it becomes the answer true.
bool CompanyContracts::named(const QString &condition, const QVariant &param)
{
    for (const QString &table : patients::ContractReferringTables()) {
        // The table names are the rules' own, the conditions this file's.
        if (exists(QStringLiteral("Select Top 1 1 From ") + table + QStringLiteral(" Where Contract_id ") + condition,
                   {param}))
            return true;
    }
    return false;
}

void CompanyContracts::checkUnused(int contract)
{
    if (named(QStringLiteral("= ?"), contract))
        refuse(DeployedText());
}

// Works outside inTransaction, so it clears the message of an earlier operation itself and catches
// the failure itself. The answer true therefore has two meanings, told apart by whether m_error is
// empty.
bool CompanyContracts::usedWhere(const QString &condition, const QVariant &param)
{
    m_error.clear();
    try {
        return named(condition, param);
    } catch (const WriteTransaction::Failure &f) {
        m_error = f.message;
        return true;
    }
}

bool CompanyContracts::IsContractUsed(int contract)
{
    return usedWhere(QStringLiteral("= ?"), contract);
}

// The company's contracts are found by the inner Select, so a company without contracts counts as
// unused.
bool CompanyContracts::IsCompanyUsed(int company)
{
    return usedWhere(QStringLiteral("In (Select Contract_id From Company_Contracts Where Company_id = ?)"), company);
}

// Needs a transaction around it: both callers open one, and the refusal in checkUnused relies on
// it. The check stands before the first delete.
void CompanyContracts::deleteContract(int contract)
{
    checkUnused(contract);
    deleteDetails(contract);
    WriteTransaction::checkpoint("contract details deleted");
    run(QStringLiteral("Delete From Company_Contracts Where Contract_id = ?"), {contract});
    // The link must go because numbers are reused. If contract 4 was extended by 9, and 9 was the
    // highest number, the next new contract becomes 9 again and 4 would seem to be extended by it.
    run(QStringLiteral("Update Company_Contracts Set ShowWarning = 1, ExtendedContract_id = -1 "
                       "Where ExtendedContract_id = ?"),
        {contract});
}

bool CompanyContracts::DeleteContractCascade(int contract)
{
    return inTransaction([&] {
        requireContract(contract);
        deleteContract(contract);
    });
}

bool CompanyContracts::DeleteCompanyCascade(int company)
{
    return inTransaction([&] {
        if (!exists(QStringLiteral("Select 1 From Company Where Company_id = ?"), {company}))
            refuse(QStringLiteral("Company %1 no longer exists.").arg(company));
        // The numbers are read into memory before the loop, so deleting the rows does not disturb
        // the list.
        const sql::SqlResult contracts =
            run(QStringLiteral("Select Contract_id From Company_Contracts Where Company_id = ?"), {company});
        // Each contract is checked only when its turn comes, so one in use may be met after others
        // have been deleted. The shared transaction brings those back.
        for (const auto &c : contracts.rows)
            deleteContract(c.value(0).toInt());
        run(QStringLiteral("Delete From Company Where Company_id = ?"), {company});
    });
}

// There are three outcomes: stopped; refused, with a message in m_error; or nothing to stop, which
// answers false with no message. The flag is needed to tell the last from the first.
bool CompanyContracts::StopContract(int contract, int today)
{
    bool stopped = false;
    inTransaction([&] {
        const long long day = days::RealDay(today, workingAdjust());
        if (day == 0)
            refuse(NotADayText());
        const sql::SqlResult r = run(QStringLiteral("Select Date_Stop, IsNull(iAdjust, 0) From Company_Contracts "
                                                    "Where Contract_id = ?"),
                                     {contract});
        if (r.rows.isEmpty())
            refuse(QStringLiteral("Contract %1 no longer exists.").arg(contract));
        const int stop = r.rows[0].value(0).toInt(), adjust = r.rows[0].value(1).toInt();
        // Returning without refuse ends the transaction normally with nothing written, so a
        // contract that cannot be stopped today is not reported as an error.
        if (!patients::CanStopContract(day, stop, adjust))
            return;
        // Today in the contract's own calendar: a Gregorian contract stopped
        // while the clinic works in Hijri keeps Gregorian dates.
        const int stopOn = patients::StopDateOnDay(day, stop, adjust);
        if (stopOn == 0)
            refuse(NotADayText());
        run(QStringLiteral("Update Company_Contracts Set Date_Stop = ? Where Contract_id = ?"), {stopOn, contract});
        stopped = true;
    });
    return m_error.isEmpty() && stopped;
}

bool CompanyContracts::HideWarning(int contract)
{
    return inTransaction([&] {
        // The count covers the rows matched, not those whose value changed, so hiding a warning
        // that is already hidden succeeds and only an unknown number is refused.
        if (run(QStringLiteral("Update Company_Contracts Set ShowWarning = 0 Where Contract_id = ?"), {contract})
                .rowsAffected
            == 0)
            refuse(QStringLiteral("Contract %1 no longer exists.").arg(contract));
    });
}
