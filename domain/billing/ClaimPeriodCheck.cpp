// The check of a company claim's period and its messages.
#include "domain/billing/ClaimPeriodCheck.h"

#include "domain/dates/RealDays.h"
#include "platform/base/RealDates.h"

#include <utility>

namespace billing {

// Turns the contract's dates into real days once, so check compares plain numbers whichever
// calendar the contract was written in. A date that names no day becomes 0, which check treats as
// holding no claim.
ClaimPeriodCheck::ClaimPeriodCheck(long long today, int contractStart, int contractStop, int contractAdjust,
                                   QList<ClaimPeriod> stored)
    : m_today(today), m_contractStart(days::RealDay(contractStart, contractAdjust)),
      m_contractStop(days::RealDay(contractStop, contractAdjust)), m_stored(std::move(stored))
{}

ClaimPeriodFault ClaimPeriodCheck::check(const ClaimPeriod &claim) const
{
    using F = ClaimPeriodFault;
    // A contract without its days (a date that names none) holds no claim;
    // its stop day is its last one, on which it still accepts invoices.
    const auto outsideContract = [this](long long day) {
        // The tests for 0 must stay: with a start of 0 and a valid stop, every day up to the stop
        // would pass the two range tests.
        return m_contractStart == 0 || m_contractStop == 0 || day < m_contractStart || day > m_contractStop;
    };

    if (claim.contractId <= 0)
        return F::ContractMissing;
    // The claim date only has to exist in its calendar; it is not compared with the period, the
    // contract or today.
    if (!dates::IsRealIntDate(claim.claimDate))
        return F::ClaimDateMissing;
    if (!dates::IsRealIntDate(claim.dateFrom) || !dates::IsRealIntDate(claim.dateTo))
        return F::PeriodMissing;
    const long long from = days::RealDay(claim.dateFrom, claim.adjust);
    const long long to = days::RealDay(claim.dateTo, claim.adjust);
    // Equal days pass, so a claim may cover a single day.
    if (to < from)
        return F::StartAfterEnd;
    if (outsideContract(from))
        return F::FromOutsideContract;
    if (outsideContract(to))
        return F::ToOutsideContract;
    // Tested before the today case, so a period from today to tomorrow reports FutureDates. Past
    // the next test both days lie before today.
    if (from > m_today || to > m_today)
        return F::FutureDates;
    if (from == m_today || to == m_today)
        return F::EndsToday;
    for (const ClaimPeriod &other : m_stored) {
        // A new claim, numbered 0, is compared with every stored claim of its contract; a saved
        // one skips its own stored copy, or it could never be saved again unchanged.
        if (other.contractId != claim.contractId || (claim.claimId != 0 && other.claimId == claim.claimId))
            continue;
        const long long otherFrom = days::RealDay(other.dateFrom, other.adjust);
        const long long otherTo = days::RealDay(other.dateTo, other.adjust);
        if (otherFrom == 0 || otherTo == 0)
            continue;
        // The stored claim's last day is free to a period that starts on it.
        const bool meets = (otherFrom <= from && from < otherTo) || (otherFrom <= to && to < otherTo)
                           || (from <= otherFrom && otherFrom <= to) || (from < otherTo && otherTo < to);
        // With a stored claim of days 10 to 20, a new 20 to 25 fails all four tests and is free,
        // while 5 to 10 meets the second test and overlaps, since only the stored last day can be
        // shared. A stored claim of day 20 alone still blocks 20 to 25 through the third test.
        if (meets)
            return F::Overlap;
    }
    return F::None;
}

QString ClaimPeriodCheck::message(ClaimPeriodFault fault, bool arabic)
{
    const auto text = [arabic](const char *english, const char *arabicText) {
        return QString::fromUtf8(arabic ? arabicText : english);
    };
    switch (fault) {
    case ClaimPeriodFault::None:
        return {};
    case ClaimPeriodFault::ContractMissing:
        return text("Incorrect contract id.", "رقم العقد غير صحيح.");
    case ClaimPeriodFault::ClaimDateMissing:
        return text("Incorrect claim date.", "تاريخ المطالبة غير صحيح.");
    case ClaimPeriodFault::PeriodMissing:
    case ClaimPeriodFault::EndsToday:
        return text("Incorrect period date of claim.", "تاريخ فترة المطالبة غير صحيح.");
    case ClaimPeriodFault::StartAfterEnd:
        return text("Claim date start greater than date end.", "تاريخ بداية المطالبة أكبر من تاريخ نهايتها.");
    case ClaimPeriodFault::FromOutsideContract:
    case ClaimPeriodFault::ToOutsideContract:
        return text("claim is out of contract period.", "المطالبة خارج فترة العقد.");
    case ClaimPeriodFault::FutureDates:
        return text("Claim Period must be for old dates.", "يجب أن تكون فترة المطالبة لتواريخ سابقة.");
    case ClaimPeriodFault::Overlap:
        return text("there is overlap with other claim period.", "توجد فترة مشتركة مع مطالبة أخرى.");
    }
    // Reached only by a value outside the enumeration; each named fault returns above.
    return {};
}

} // namespace billing
