// The companies screen's and the contract lists' decisions without a window:
// their select texts, the find condition of a typed company name, the
// defaults of a new contract, the stop date it is saved with and the
// refusal of its dates, which buttons a contract allows, and the name
// filter of the contract picker. The period rules themselves are
// domain/patients/ContractRules, which the server applies too.
#pragma once

#include "domain/patients/ContractRules.h"

#include <QString>
#include <QVariant>

namespace ContractRules {

QString CompaniesSql();
QString CompanyContractsSql(int companyId);
QString InsuranceCompaniesSql();
// The active contracts that meet `condition` (a condition on
// company_Contracts built by the program, never typed text), or all active
// contracts when it is blank.
QString ActiveContractsSql(const QString &condition);
// The condition the copy offers: every contract but this one.
QString OtherContractsCondition(int contractId);
// The criteria of the contract's own row, and of the rows of the tables
// that hang on it (its patients, classes and their groups and services).
QString ContractRowCriteria(int contractId);
QString ContractDetailsCriteria(int contractId);

// The condition of the company find: the name of the interface language is
// like the typed text, "*" standing for any text and every other character
// for itself. Empty for a blank text.
QString CompanyFindCondition(const QString &typed, bool arabic);

// A new contract's values: the company and its names, today as signing and
// start date, payment and bear type 0, no special costs, in the warning, no
// extension.
struct NewContract
{
    int companyId = 0;
    QString nameA, nameE;
    int today = 0;
};
// Field name and value pairs, in the order the form sets them.
QList<QPair<QString, QVariant>> NewContractValues(const NewContract &contract);

// The message number of a refusal of the contract's dates (2 missing, 3
// end not after start), 0 when they may be saved.
int ContractDatesMessage(int start, int end);

// Whether "Stop contract" may run: the list shows a row, no contract edit is
// pending, and today (a real day) is before the stop, read with the
// contract's adjustment.
bool StopContractAllowed(bool hasRow, bool editing, long long today, int stop, int adjust);

// Whether a contract's name begins with what is typed in the picker's search
// field (letter case aside); a blank search lets every name through.
bool ContractNameMatches(const QString &name, const QString &typed);

} // namespace ContractRules
