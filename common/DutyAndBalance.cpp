// The duty-table day, the duty answer and the balance text.
#include "common/DutyAndBalance.h"

#include "common/ClientDates.h"
#include "toolkit/core/VelDateNames.h"
#include "toolkit/core/VelDates.h"

int DutyDayId(int intDate, int dayAdjust)
{
    const double day = AnyIntDateToDate(intDate);
    if (day <= 0)
        return 0;
    return Vel::WeekDayPosition(Vel::DateToIntDate(day - dayAdjust));
}

DutyType DutyTypeOf(const QList<DutyPeriod> &dayPeriods, int time)
{
    if (dayPeriods.isEmpty())
        return DutyNone;
    for (const DutyPeriod &p : dayPeriods) {
        if (p.timeStart <= time && p.timeEnd >= time)
            return DutyInPeriod;
    }
    return DutyOutOfPeriod;
}

namespace {

// Two decimals as every money figure shows, more only where the amount has them.
QString amountText(Currency amount)
{
    const QString plain = amount.toPlainString();
    const qsizetype point = plain.indexOf(u'.');
    return point < 0 || plain.size() - point - 1 <= 2 ? amount.toString(2) : plain;
}

} // namespace

QString BalanceSideText(Currency balance, bool arabic)
{
    if (balance.isZero())
        return QString();
    const bool creditor = balance < Currency();
    const Currency amount = creditor ? -balance : balance;
    QString side;
    if (creditor)
        side = arabic ? QStringLiteral("دائن") : QStringLiteral("Creditor");
    else
        side = arabic ? QStringLiteral("مدين") : QStringLiteral("Debitor");
    return amountText(amount) + u' ' + side;
}
