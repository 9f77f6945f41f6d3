// The SQL texts and where-texts of the company patients' screens and of the
// patient files browser, built without a window. Typed names and phones
// enter only through the patient search parts (quoted LIKE patterns in which
// "*" stands for any text), typed numbers only parsed; codes chosen in lists
// and dates are numbers of the program. Conditions are joined by
// AddCondition, each in parentheses.
#pragma once

#include "client/patients/PatientSearch.h"

#include <QString>
#include <optional>

namespace PatientConditions {

// The contract picker: contracts whose name (of the interface language)
// contains the typed text, active ones only, ordered by that name.
QString ContractPickerSql(const QString &typed, bool rightToLeft);

// The contracted-patient picker's contract box: contracts in force on the
// real day `today` (domain/dates/RealDays.h), each contract's dates read
// with its own adjustment, in either calendar.
QString ContractsInForceSql(long long today);
// Its class box: the classes of the contract ("(1=2)" without one).
QString ContractClassesSql(int contract);
// The picker's condition: active patients linked to the contract's class
// whose contract is in force today, and the search parts of the filled boxes
// (name and family, phone containing the text, file number).
QString ContractedPatientsCondition(int contract, int classId, long long today, const PickerSearch &boxes,
                                    bool rightToLeft);
QString ContractedPatientsSql(int contract, int classId, long long today, const PickerSearch &boxes, bool rightToLeft);

// The link dialog's list: active patients not yet linked to the contract,
// narrowed by the search parts of the filled boxes, ordered by name.
QString LinkCandidatesSql(int contract, const PickerSearch &boxes, bool rightToLeft);

// The patient files browser's filter dialog.
struct CustFilterInput
{
    int fileType = 0; // 0: none chosen
    QString fileNumbers; // "1-5, 7"
    QString regDates; // one date or two separated by blanks
    QString name;
    int nationality = 0; // 0: none chosen
    int company = 0;
    int classId = 0;
    int adjust = 0; // the adjustment typed dates are read with (the day's iHijriAdjust)
};
struct CustFilterResult
{
    QString condition;
    QString errorE, errorA; // a refused input: shown, the dialog stays
    bool ok() const { return errorE.isEmpty(); }
};
// The condition of the filled boxes. A company is "the patient's class
// belongs to the company"; the registration dates take the patients
// registered on the real days they name (domain/dates), in either calendar.
// Refused: a number list or a date range that does not read.
CustFilterResult CustFilterCondition(const CustFilterInput &input, bool rightToLeft);

// The browser's patients of a file type, narrowed by a filter's condition
// (the program's own text built above), ordered by file number and name.
QString BrowserPatientsSql(int fileType, const QString &condition);

// The filter's lists: file types, nationalities, companies, and the classes
// of one company.
QString FilterFileTypesSql();
QString FilterNationalsSql();
QString FilterCompaniesSql();
QString FilterClassesSql(int company);

// The browser's file types (its tabs), the move dialog's list of them, and
// the criteria of the patient in one place of a file type.
QString FileTypesSql();
QString MoveFileTypesSql();
QString FilePlaceCriteria(int fileType, int fileId);

// The criteria of a contract's row and of one class of it.
QString ContractRowCriteria(int contract);
QString ContractClassRowCriteria(int contract, int classId);
// The criteria of a patient's link to a contract (its invoices too).
QString ContractPatientLinkCriteria(qint64 custId, int contract);

// The active patients of one class of a contract, with the names of their
// file type and nationality and their card; and the criteria of the
// patient's invoices under the contract that keep him in the class.
QString ClassPatientsSql(int contract, int classId);
QString ClassPatientBillsCriteria(qint64 custId, int contract);

} // namespace PatientConditions
