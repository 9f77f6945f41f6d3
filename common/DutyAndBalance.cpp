// The duty-table day, the duty answer and the balance text.
#include "common/DutyAndBalance.h"

#include "common/ClientDates.h"
#include "platform/base/MoneyDisplay.h"
#include "toolkit/core/VelDateNames.h"
#include "toolkit/core/VelDates.h"

int DutyDayId(int intDate, int dayAdjust)
{
    const double day = AnyIntDateToDate(intDate);
    // Without this return, the value 0 would be taken for a real day and get a week day.
    if (day <= 0)
        return 0;
    // The shift is made on the day value, not on the Integer date, so it crosses month and year
    // ends.
    return Vel::WeekDayPosition(Vel::DateToIntDate(day - dayAdjust));
}

DutyType DutyTypeOf(const QList<DutyPeriod> &dayPeriods, int time)
{
    if (dayPeriods.isEmpty())
        return DutyNone;
    for (const DutyPeriod &p : dayPeriods) {
        // The first covering period decides, so the periods may overlap or come in any order.
        if (p.timeStart <= time && p.timeEnd >= time)
            return DutyInPeriod;
    }
    return DutyOutOfPeriod;
}

QString BalanceSideText(Currency balance, bool arabic)
{
    // The balance as money shows: a balance that shows as 0.00 has no side.
    const Currency shown = MoneyDisplay::shown(balance);
    // Tests the rounded amount: with two places, 0.004 shows as 0.00 and gives no text.
    if (shown.isZero())
        return QString();
    const bool creditor = shown < Currency();
    // The side word replaces the sign, so a negative balance is negated.
    const Currency amount = creditor ? -shown : shown;
    QString side;
    if (creditor)
        side = arabic ? QStringLiteral("دائن") : QStringLiteral("Creditor");
    else
        side = arabic ? QStringLiteral("مدين") : QStringLiteral("Debitor");
    return MoneyDisplay::text(amount) + u' ' + side;
}
