// The rules of company contracts.
#include "ContractRules.h"

#include "platform/base/RealDates.h"

namespace patients {

const QStringList &ContractReferringTables()
{
    static const QStringList tables{QStringLiteral("Bills_a"), QStringLiteral("Company_Claims"),
                                    QStringLiteral("Forms_A"), QStringLiteral("MessagesCenter")};
    return tables;
}

bool ContractPeriodsOverlap(int start, int stop, int otherStart, int otherStop)
{
    const auto within = [](int day, int from, int to) { return from <= day && day <= to; };
    return within(start, otherStart, otherStop) || within(stop, otherStart, otherStop)
           || within(otherStart, start, stop) || within(otherStop, start, stop);
}

bool ContractInForce(int today, int start, int stop) { return start <= today && today <= stop; }

int StopDateAtSave(bool isNew, int oldEnd, int newEnd, int stop)
{
    if (isNew)
        return newEnd;
    return newEnd != oldEnd && stop == oldEnd ? newEnd : stop;
}

ContractDatesFault CheckContractDates(int start, int end)
{
    if (start == 0 || end == 0)
        return ContractDatesFault::Missing;
    if (!dates::IsRealIntDate(start) || !dates::IsRealIntDate(end))
        return ContractDatesFault::NotADay;
    return start >= end ? ContractDatesFault::EndNotAfterStart : ContractDatesFault::None;
}

ContractDatesFault CheckContractDates(int start, int end, int contractDate, int stop)
{
    const ContractDatesFault period = CheckContractDates(start, end);
    if (period != ContractDatesFault::None)
        return period;
    for (const int date : {contractDate, stop})
        if (date != 0 && !dates::IsRealIntDate(date))
            return ContractDatesFault::NotADay;
    return ContractDatesFault::None;
}

bool CanStopContract(int today, int stop) { return today < stop; }

bool ContractEnded(int today, int stop) { return today >= stop; }

ContractPeriod ExtensionPeriod(QDate start, QDate stop)
{
    if (!start.isValid() || !stop.isValid())
        return {};
    const QDate first = stop.addDays(1);
    return {first, first.addDays(start.daysTo(stop))};
}

} // namespace patients
