// The rules of company contracts that the companies screen and the server's
// contract methods both follow. Dates are Integer dates (YYYYMMDD) of one
// calendar; a contract runs from Date_Start to Date_Stop, both days
// included, and Date_Stop equals Date_End unless the contract was stopped
// early.
#pragma once

#include <QDate>
#include <QStringList>

namespace patients {

// The tables whose rows name a contract by its Contract_id and stay when the
// contract goes: invoices, company claims, the e-claims forms and messages.
// While a row of any of them names a contract, the contract (and its
// company) is in use and is not deleted. The rows that belong to a contract
// (classes, coverage, special costs, patient links) go with it instead.
const QStringList &ContractReferringTables();

// Whether a period from `start` to `stop` shares a day with another
// contract's period. The other's stop may be 0 (a row whose stop was never
// written): such a contract counts only through its start day.
bool ContractPeriodsOverlap(int start, int stop, int otherStart, int otherStop);

// A contract is in force ("Active") while today lies from its start to its
// stop, both included.
bool ContractInForce(int today, int start, int stop);

// The stop date a contract is saved with: a new one stops at its end; a saved
// one whose end date changed while its stop still equalled the old end
// follows the new end; one stopped earlier keeps its stop.
int StopDateAtSave(bool isNew, int oldEnd, int newEnd, int stop);

// Why the dates of a contract may not be saved.
enum class ContractDatesFault {
    None,
    Missing,          // a start or end date is empty (0)
    EndNotAfterStart, // the end is on or before the start
    NotADay,          // a date that is no day of its calendar (30 February)
};
ContractDatesFault CheckContractDates(int start, int end);
// The same with the contract's date and stop date, each of which may be
// empty (0) but is otherwise a day of its calendar.
ContractDatesFault CheckContractDates(int start, int end, int contractDate, int stop);

// "Stop contract" ends a contract today, and only while today is before its stop.
bool CanStopContract(int today, int stop);

// The classes of a contract are read-only for adding from its stop day on.
bool ContractEnded(int today, int stop);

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
