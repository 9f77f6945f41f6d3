// The rules of company contracts.
#include "ContractRules.h"

#include "domain/dates/DaySql.h"
#include "platform/base/RealDates.h"

namespace patients {

const QStringList &ContractReferringTables()
{
    // Built on the first call and then shared, so the returned reference stays valid for callers
    // that keep it.
    static const QStringList tables{QStringLiteral("Bills_a"), QStringLiteral("Company_Claims"),
                                    QStringLiteral("Forms_A"), QStringLiteral("MessagesCenter")};
    return tables;
}

namespace {

// Reads both dates with the contract's own adjustment. A date that names no day comes out as 0,
// which the callers test before they compare.
days::Days daysOf(const ContractDates &c)
{
    return {days::RealDay(c.start, c.adjust), days::RealDay(c.stop, c.adjust)};
}

} // namespace

bool ContractPeriodsOverlap(const ContractDates &period, const ContractDates &other)
{
    const days::Days mine = daysOf(period);
    days::Days theirs = daysOf(other);
    // A period without a real first or last day cannot be compared, so it is reported as not
    // overlapping.
    if (mine.first == 0 || mine.last == 0 || theirs.first == 0)
        return false;
    if (other.stop == 0) // a stop never written: the start day alone
        theirs.last = theirs.first;
    // Still 0 when the stop was written but names no day; such a contract does not count at all,
    // unlike one whose stop is 0.
    return theirs.last != 0 && mine.overlaps(theirs);
}

bool ContractInForce(long long today, const ContractDates &contract)
{
    const days::Days period = daysOf(contract);
    // The zero tests come before `contains`, since 0 here means an unknown day and not a bound.
    return today != 0 && period.first != 0 && period.last != 0 && period.contains(today);
}

QString ContractDateSql(const QString &prefix, const QString &column, const days::Days &range)
{
    // The prefix goes on both columns, so the adjustment is taken from the same row as the date.
    return days::DaysSql({prefix + column, prefix + QStringLiteral("iAdjust")}, range);
}

QString ContractInForceSql(const QString &prefix, long long today)
{
    // In the ranges below 0 marks an open end, so an unknown today would leave both terms
    // unbounded; a condition that is never true matches no contract instead.
    if (today == 0)
        return QStringLiteral("(1 = 0)");
    return QStringLiteral("(") + ContractDateSql(prefix, QStringLiteral("Date_Start"), {0, today})
           + QStringLiteral(" And ") + ContractDateSql(prefix, QStringLiteral("Date_Stop"), {today, 0})
           + QStringLiteral(")");
}

int StopDateAtSave(bool isNew, int oldEnd, int newEnd, int stop)
{
    if (isNew)
        return newEnd;
    // With old end and stop both on day 100, moving the end to 120 moves the stop to 120; a stop
    // on day 80 stays 80.
    return newEnd != oldEnd && stop == oldEnd ? newEnd : stop;
}

ContractDatesFault CheckContractDates(int start, int end)
{
    // Tested first so that an empty date is reported as Missing and not as NotADay.
    if (start == 0 || end == 0)
        return ContractDatesFault::Missing;
    if (!dates::IsRealIntDate(start) || !dates::IsRealIntDate(end))
        return ContractDatesFault::NotADay;
    // Both are read with the contract's one adjustment, so it plays no part in their order.
    return days::RealDay(start, 0) >= days::RealDay(end, 0) ? ContractDatesFault::EndNotAfterStart
                                                            : ContractDatesFault::None;
}

ContractDatesFault CheckContractDates(int start, int end, int contractDate, int stop)
{
    // The period's own faults win over those of the two optional dates.
    const ContractDatesFault period = CheckContractDates(start, end);
    if (period != ContractDatesFault::None)
        return period;
    for (const int date : {contractDate, stop})
        if (date != 0 && !dates::IsRealIntDate(date))
            return ContractDatesFault::NotADay;
    return ContractDatesFault::None;
}

bool CanStopContract(long long today, int stop, int adjust)
{
    const long long last = days::RealDay(stop, adjust);
    // Strictly before: on the stop day itself there is nothing left to cut short.
    return today != 0 && last != 0 && today < last;
}

int StopDateOnDay(long long today, int stop, int adjust)
{
    return days::DateLike(today, stop, adjust);
}

bool ContractEnded(long long today, int stop, int adjust)
{
    const long long last = days::RealDay(stop, adjust);
    // The stop day counts as ended here, although ContractInForce still includes it. With a stop
    // on day 500 and today 500, the contract is in force, yet its classes take no additions and it
    // can no longer be stopped.
    return last == 0 || today >= last;
}

ContractPeriod ExtensionPeriod(QDate start, QDate stop)
{
    if (!start.isValid() || !stop.isValid())
        return {};
    const QDate first = stop.addDays(1);
    // A source from day 1 to day 10 gives 11 to 20: daysTo is 9, so both periods cover ten days.
    return {first, first.addDays(start.daysTo(stop))};
}

} // namespace patients
