// The front desk's rules.
#include "client/shared/FrontDeskRules.h"

#include "client/shared/ClientDates.h"
#include "client/shared/SetupData.h"
#include "toolkit/core/VelDateNames.h"
#include "toolkit/core/VelDates.h"

// Answers front-desk questions from the values passed in: the weekday position of a date, whether
// a time lies within duty, the VAT rates of a service, and a balance written with its side. The
// functions do not call one another and keep no state here.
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
    // Both ends belong to the period, so 800 to 1200 covers 800 and 1200 themselves. A period
    // whose end is below its start matches no time.
    for (const DutyPeriod &p : dayPeriods) {
        if (p.timeStart <= time && p.timeEnd >= time)
            return DutyInPeriod;
    }
    return DutyOutOfPeriod;
}

TaxSettings TaxSettingsOf(const TAppSetupDataRec &setup)
{
    TaxSettings tax;
    tax.UseTax = setup.UseTax;
    tax.Each_Service_has_its_own_ratio = setup.Each_Service_has_its_own_ratio;
    tax.Each_group_is_subject_to_its_own_ratio = setup.Each_group_is_subject_to_its_own_ratio;
    tax.One_ratio_for_all_services = setup.One_ratio_for_all_services;
    tax.Avoid_Saudian_of_tax = setup.Avoid_Saudian_of_tax;
    tax.Tax_Ratio = setup.Tax_Ratio;
    return tax;
}

VatRates ServiceVatRates(const TaxSettings &tax, Currency serviceVat, Currency groupVat, bool citizen)
{
    VatRates rates;
    if (!tax.UseTax)
        return rates;
    // The first flag that is set wins, so the order matters when several are on. With none set the
    // rates keep their defaults.
    if (tax.Each_Service_has_its_own_ratio)
        rates = {serviceVat, groupVat};
    else if (tax.Each_group_is_subject_to_its_own_ratio)
        rates = {groupVat, groupVat};
    else if (tax.One_ratio_for_all_services)
        rates = {tax.Tax_Ratio, groupVat};
    // Comes last so that the exemption overrides whichever rates were chosen above.
    if (citizen && tax.Avoid_Saudian_of_tax)
        rates = {};
    return rates;
}

QString BalanceSideText(Currency balance, bool arabic)
{
    if (balance.isZero())
        return QString();
    // A negative balance means creditor, and its sign is then dropped: -50 is shown as 50 with the
    // creditor word.
    const bool creditor = balance < Currency();
    const Currency amount = creditor ? -balance : balance;
    QString side;
    if (creditor)
        side = arabic ? QStringLiteral("دائن") : QStringLiteral("Creditor");
    else
        side = arabic ? QStringLiteral("مدين") : QStringLiteral("Debitor");
    return amount.toPlainString() + u' ' + side;
}
