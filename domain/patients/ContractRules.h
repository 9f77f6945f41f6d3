// The rules of company contracts that the companies screen and the server's
// contract methods both follow. A contract runs from Date_Start to
// Date_Stop, both days included, and Date_Stop equals Date_End unless the
// contract was stopped early. Its dates are Integer dates of either calendar
// read with the contract's own adjustment (iAdjust of company_Contracts, the
// setting iHijriAdjust it was written under) and compared as the real days
// they name (domain/dates/RealDays.h), so a Gregorian contract is in force on
// its days after a switch to Hijri and a Hijri one after a change of the
// adjustment or a switch back. "Today" is a real day.
#pragma once

#include "domain/dates/RealDays.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace patients {

// The tables whose rows name a contract by its Contract_id and stay when the
// contract goes: invoices, company claims, the e-claims forms and messages.
// While a row of any of them names a contract, the contract (and its
// company) is in use and is not deleted. The rows that belong to a contract
// (classes, coverage, special costs, patient links) go with it instead.
const QStringList &ContractReferringTables();

// A contract's period as stored.
struct ContractDates
{
    int start = 0;
    int stop = 0;
    int adjust = 0; // the contract's iAdjust
};

// Whether a contract's period shares a day with another contract's. The
// other's stop may be 0 (a row whose stop was never written): such a
// contract counts only through its start day.
bool ContractPeriodsOverlap(const ContractDates &period, const ContractDates &other);

// A contract is in force ("Active") while today lies from its start to its
// stop, both included.
bool ContractInForce(long long today, const ContractDates &contract);
// The same in SQL over company_Contracts (`prefix` is the table's alias and
// a point, or empty): its start on or before today and its stop on or after
// it, each term a range of plain dates of either calendar.
QString ContractInForceSql(const QString &prefix, long long today);
// Contracts whose `column` (Date_Stop, Date_End) names a day of `range`.
QString ContractDateSql(const QString &prefix, const QString &column, const days::Days &range);

// The stop date a contract is saved with: a new one stops at its end; a saved
// one whose end date changed while its stop still equalled the old end
// follows the new end; one stopped earlier keeps its stop.
int StopDateAtSave(bool isNew, int oldEnd, int newEnd, int stop);

// Why the dates of a contract may not be saved.
enum class ContractDatesFault {
    None,
    Missing, // a start or end date is empty (0)
    EndNotAfterStart, // the end is on or before the start
    NotADay, // a date that is no day of its calendar (30 February)
};
ContractDatesFault CheckContractDates(int start, int end);
// The same with the contract's date and stop date, each of which may be
// empty (0) but is otherwise a day of its calendar.
ContractDatesFault CheckContractDates(int start, int end, int contractDate, int stop);

// "Stop contract" ends a contract today, and only while today is before its stop.
bool CanStopContract(long long today, int stop, int adjust);
// The stop date a contract stopped today is given: today written in the
// calendar of its stop date, with the contract's adjustment, so a Gregorian
// contract stopped while the clinic works in Hijri keeps Gregorian dates.
// 0 when today cannot be written there.
int StopDateOnDay(long long today, int stop, int adjust);

// The classes of a contract are read-only for adding from its stop day on
// (and while it has no stop day).
bool ContractEnded(long long today, int stop, int adjust);

// The follow-on period of a contract that runs from `start` to `stop`: it
// begins the day after the stop and lasts as many days beyond its first as
// the source's stop lies beyond its start (T+1 to T+1+(T-S)). Invalid dates
// give invalid dates.
struct ContractPeriod
{
    QDate start, end;
};
ContractPeriod ExtensionPeriod(QDate start, QDate stop);

} // namespace patients
