// The split of a company line between the patient and the company.
#include "domain/billing/ContractCoverage.h"

#include "domain/billing/InvoiceLines.h"
#include "domain/billing/InvoiceRounding.h"

#include <algorithm>

namespace billing {

namespace {

// Divides one line of a company invoice into what the patient bears and what the company pays.
// SplitLine drives the rest: PatientBear gives the raw share, CapPatientBear trims it,
// CapCompanyShare trims the remainder, and the patient takes back whatever the company's limits
// refuse. The caps go through LimitBy, which adds the new amount to the used one, so UsedAmounts
// must not already include the line being split. Nothing is kept between calls.
bool isSet(Currency limit)
{
    return limit >= Currency();
}

} // namespace

Currency LimitBy(Currency amount, Currency limit, Currency used)
{
    if (!isSet(limit))
        return amount;
    if (limit >= used + amount)
        return amount;
    // With amount 100, limit 150 and used 80, the excess is 80 + 100 − 150 = 30, so 70 is left.
    // When the used amount alone is past the limit, the result goes negative and becomes 0.
    const Currency left = amount - (used + amount - limit);
    return left > Currency() ? left : Currency();
}

Currency ContractedPrice(const ServiceTerms &terms, bool hasSpecialCost, int roundingInsuranceInvoice)
{
    const Currency discount = terms.isExcepted ? terms.servDiscount : terms.grDiscount;
    const Currency base = hasSpecialCost ? terms.servCost : terms.procCost;
    if (discount < Currency())
        return base;
    return RoundInsuranceAmount(PercentOf(base, Currency(100) - discount), roundingInsuranceInvoice);
}

Currency PatientBear(const ServiceTerms &terms, int qty, Currency price, int roundingInsuranceInvoice)
{
    const Currency whole = price * qty;
    const auto percent = [&](Currency p) {
        return RoundInsuranceAmount(PercentOf(whole, p), roundingInsuranceInvoice);
    };
    if (terms.isExcepted)
        return terms.servBearPercent > Currency() ? percent(terms.servBearPercent) : whole;
    switch (terms.grBearType) {
    case BearPercent:
        return isSet(terms.grBearPercent) ? percent(terms.grBearPercent) : whole;
    case NoBear:
        return {};
    case FullBear:
    // The fixed amount is not applied here: the whole line is returned and CapPatientBear cuts it
    // to grBearAmount.
    case BearAmount:
    default:
        return whole;
    }
}

Currency CapPatientBear(Currency bear, const ServiceTerms &terms, const ClassLimits &limits, const UsedAmounts &used)
{
    if (bear.isZero())
        return bear;
    const Currency day = LimitBy(bear, limits.maxDayBear, used.dayBear);
    if (day <= Currency())
        return day;
    Currency own = bear;
    if (terms.isExcepted && isSet(terms.servBearAmount))
        own = LimitBy(bear, terms.servBearAmount, used.serviceDayBear);
    else if (!terms.isExcepted && terms.grBearType == BearPercent)
        own = LimitBy(bear, terms.grMaxDayBear, used.groupDayBear);
    else if (!terms.isExcepted && terms.grBearType == BearAmount)
        own = LimitBy(bear, terms.grBearAmount, used.groupDayBear);
    // Both caps start from the same uncapped bear, so the tighter one decides and their order does
    // not matter.
    return std::min(day, own);
}

Currency CapCompanyShare(Currency share, const ServiceTerms &terms, const ClassLimits &limits, const UsedAmounts &used)
{
    if (share.isZero())
        return share;
    const Currency day = LimitBy(share, limits.dayCoverage, used.dayCoShare);
    if (day <= Currency())
        return {};
    const Currency year = LimitBy(share, limits.yearCoverage, used.yearCoShare);
    if (year <= Currency())
        return {};
    // An excepted service without a coverage of its own falls back to the group's, so the else
    // branch serves both cases.
    Currency coverage = share;
    if (terms.isExcepted && isSet(terms.servCoverage))
        coverage = LimitBy(share, terms.servCoverage, used.serviceCoShare);
    else
        coverage = LimitBy(share, terms.grCoverage, used.groupCoShare);
    if (coverage <= Currency())
        return {};
    return std::min({day, year, coverage});
}

LineSplit SplitLine(const ServiceTerms &terms, const ClassLimits &limits, const UsedAmounts &used, int qty,
                    Currency price, int roundingInsuranceInvoice)
{
    const Currency whole = price * qty;
    const Currency bear = CapPatientBear(PatientBear(terms, qty, price, roundingInsuranceInvoice), terms, limits, used);
    const Currency share = CapCompanyShare(whole - bear, terms, limits, used);
    // The patient's part is taken from the share, not from bear: on a line of 100 with a bear of
    // 20, a company share of 80 cut to 50 leaves the patient 50. The two parts therefore add up to
    // the line.
    return {whole - share, share};
}

Currency DayComplement(const ClassLimits &limits, Currency dayBear, Complement when)
{
    if ((limits.isMaxDayBear && when == Complement::WhenNoMaximum) || !isSet(limits.maxDayBear)
        || limits.maxDayBear <= dayBear)
        return {};
    return limits.maxDayBear - dayBear;
}

} // namespace billing
