// The check of a company claim's period and its messages.
#include "domain/billing/ClaimPeriodCheck.h"

#include "platform/base/RealDates.h"

#include <utility>

namespace billing {

ClaimPeriodCheck::ClaimPeriodCheck(int today, int contractStart, int contractStop, QList<ClaimPeriod> stored)
    : m_today(today)
    , m_contractStart(contractStart)
    , m_contractStop(contractStop)
    , m_stored(std::move(stored))
{
}

ClaimPeriodFault ClaimPeriodCheck::check(const ClaimPeriod &claim) const
{
    using F = ClaimPeriodFault;
    const auto outsideContract = [this](int day) { return day < m_contractStart || day > m_contractStop; };

    if (claim.contractId <= 0)
        return F::ContractMissing;
    if (!dates::IsRealIntDate(claim.claimDate))
        return F::ClaimDateMissing;
    if (!dates::IsRealIntDate(claim.dateFrom) || !dates::IsRealIntDate(claim.dateTo))
        return F::PeriodMissing;
    if (claim.dateTo < claim.dateFrom)
        return F::StartAfterEnd;
    if (outsideContract(claim.dateFrom))
        return F::FromOutsideContract;
    if (outsideContract(claim.dateTo))
        return F::ToOutsideContract;
    if (claim.dateFrom > m_today || claim.dateTo > m_today)
        return F::FutureDates;
    if (claim.dateFrom == m_today || claim.dateTo == m_today)
        return F::EndsToday;
    for (const ClaimPeriod &other : m_stored) {
        if (other.contractId != claim.contractId || (claim.claimId != 0 && other.claimId == claim.claimId))
            continue;
        if (other.dateFrom <= claim.dateTo && claim.dateFrom <= other.dateTo)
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
    return {};
}

} // namespace billing
