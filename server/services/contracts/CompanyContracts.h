// The contracted companies and their contracts on the server: a company is
// saved with its contracts renamed after it; a contract is saved after its
// dates are checked against the company's other contracts; a contract's
// details (classes, coverage rows, special costs and, when asked, patients)
// are copied over another's; a contract is extended by a follow-on contract;
// contracts and companies are deleted with everything that belongs to them
// while no invoice or claim refers to them; a contract is stopped today, or
// left out of the warning about contracts near their end.
//
// Each operation is one transaction (DataOperation): a refusal or a failing
// statement leaves every table as it was. Contract numbers are unique over
// all companies and taken inside the transaction, so two sessions never get
// the same number.
#pragma once

#include "server/services/DataOperation.h"
#include "domain/patients/ContractRules.h"

#include <QString>

struct CompanyRow
{
    int id = 0; // below 1: the next number
    QString nameA, nameE;
    bool isActive = true;
};

// A contract as the companies screen edits it; the names are the company's,
// and the payment and bear types, the warning mark and the extension link
// are not edited there (a new contract gets 0, 0, on and -1).
struct ContractRow
{
    int id = 0; // below 1: the next number
    int companyId = 0;
    int icId = 0;
    QString policyId;
    QString responsibleA, responsibleE;
    int dateContract = 0, dateStart = 0, dateEnd = 0, dateStop = 0;
    bool hasSpecialCost = false;
    QString notes;
};

class CompanyContracts : public DataOperation
{
public:
    using DataOperation::DataOperation;

    // Saves the company that had number `oldId` (below 1 for a new one) and
    // gives all its contracts its names. Refused: both names blank, a number
    // another company holds. Answers the number saved, 0 when refused.
    int SaveCompany(int oldId, CompanyRow row);
    // Saves the contract that had number `oldId` (below 1 for a new one).
    // A new contract stops at its end; a saved one whose end moved while its
    // stop still equalled the stored end follows it. Refused: dates missing
    // or out of order, a period that shares a day with another contract of
    // the company (by real days, each contract's dates read with its own
    // adjustment), a number another contract holds. The dates are written
    // under the working calendar's adjustment; those of a saved contract
    // that come back as stored are written again to name the same days.
    // With `addServiceCosts` every service the contract has no cost row for
    // gets one at its cost. Answers the number saved, 0 when refused.
    int SaveContract(int oldId, ContractRow row, bool addServiceCosts);
    // Replaces the details of `destination` by copies of those of `source`:
    // the special-cost mark and rows, the classes with their group and
    // service rows, and with `withPatients` the patients with their classes
    // and cards. Class numbers stay.
    bool CopyContractDetails(int source, int destination, bool withPatients);
    // Adds the follow-on contract of `source` (from the day after its stop,
    // as long as it ran, in the source's calendar and adjustment), with the
    // source's details and patients, marks the source as extended by it and
    // out of the warning. `today` (the working calendar's) is its contract
    // date. Answers its number, 0 when refused (an overlap among them).
    int ExtendContract(int source, int today);
    // Deletes a contract that no invoice or claim names, with its details;
    // the contract it extended gets its warning back.
    bool DeleteContractCascade(int contract);
    // Deletes a company with every contract and detail, while no invoice or
    // claim names any of its contracts.
    bool DeleteCompanyCascade(int company);
    // Makes today (the working calendar's date) the contract's last day when
    // it is before its stop, written in the contract's own calendar; answers
    // whether it did.
    bool StopContract(int contract, int today);
    // Leaves the contract out of the warning about contracts near their end.
    bool HideWarning(int contract);
    // Whether an invoice or a claim names the contract, or any contract of
    // the company; true when that cannot be told, so nothing is deleted on a
    // guess (error() says why).
    bool IsContractUsed(int contract);
    bool IsCompanyUsed(int company);

    // The refusals the screens show in the interface language.
    static QString NamesText() { return QStringLiteral("Please enter Arabic or English name."); }
    static QString DatesMissingText() { return QStringLiteral("You must enter the start and end dates of contract."); }
    static QString NotADayText() { return QStringLiteral("A date of the contract is no day of the calendar."); }
    static QString EndBeforeStartText()
    {
        return QStringLiteral("Incorrect \"end date\". It must be greater than \"start date\".");
    }
    static QString OverlapText() { return QStringLiteral("Incorrect dates."); }
    static QString ContractIdExistsText() { return QStringLiteral("Contract Id exists."); }
    static QString CompanyIdExistsText() { return QStringLiteral("Company id exists."); }
    static QString DeployedText() { return QStringLiteral("Can't delete this record because it is already deployed."); }

private:
    void requireContract(int contract);
    // The adjustment of the working calendar (setting iHijriAdjust).
    int workingAdjust();
    // Refuses when another contract of the company shares a day with the period.
    void checkOverlap(int company, int contract, const patients::ContractDates &period);
    // Refuses when an invoice or a claim names the contract.
    void checkUnused(int contract);
    // Whether a row of the contract-referring tables meets the condition on
    // Contract_id ("= ?", "In (...)") with `param`.
    bool named(const QString &condition, const QVariant &param);
    bool usedWhere(const QString &condition, const QVariant &param);
    void deleteDetails(int contract);
    void copyDetails(int source, int destination, bool withPatients);
    void deleteContract(int contract);
};
