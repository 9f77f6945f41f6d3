// The company claims screen's decisions.
#include "client/diagnostics/Company_ClaimRules.h"

using billing::ClaimPeriodFault;

namespace CompanyClaimRules {

QString CountText(const QString &caption, std::optional<int> count)
{
    if (!count)
        return QStringLiteral(" ");
    return QStringLiteral(" %1 %2").arg(caption).arg(*count);
}

QString DeleteQuestion(const QString &message, int dateFrom, int dateTo)
{
    QString text = message;
    return text.replace(QStringLiteral("@1"), QString::number(dateFrom))
        .replace(QStringLiteral("@2"), QString::number(dateTo));
}

ClaimBox FocusOf(ClaimPeriodFault fault)
{
    switch (fault) {
    case ClaimPeriodFault::ContractMissing:
        return ClaimBox::Contract;
    case ClaimPeriodFault::ClaimDateMissing:
        return ClaimBox::ClaimDate;
    case ClaimPeriodFault::ToOutsideContract:
        return ClaimBox::DateTo;
    default:
        return ClaimBox::DateFrom;
    }
}

} // namespace CompanyClaimRules
