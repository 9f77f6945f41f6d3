// The company claims screen's decisions.
#include "client/diagnostics/Company_ClaimRules.h"

#include "domain/dates/RealDays.h"

using billing::ClaimPeriodFault;

namespace CompanyClaimRules {

// Pure functions that turn values into what the claims screen shows or asks of the database: label
// and question texts, dates moved into the working calendar, the box to focus after a refusal, and
// SQL text. None of them keeps state or runs a query; the caller does that with the returned
// string.
QString CountText(const QString &caption, std::optional<int> count)
{
    if (!count)
        return QStringLiteral(" ");
    return QStringLiteral(" %1 %2").arg(caption).arg(*count);
}

int ShownClaimDate(int date, int adjust, const WorkingCalendar &calendar)
{
    // The stored date becomes a real day first and only then a date of the screen's calendar,
    // because the row's adjustment and the calendar's may differ. A zero at either step means
    // there is no valid day, and the stored number is shown as it is.
    const long long day = days::RealDay(date, adjust);
    if (day == 0)
        return date;
    const int shown = days::DateOf(day, calendar.UseHijri, calendar.iHijriAdjust);
    return shown != 0 ? shown : date;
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
    // DateFrom is the fallback, so a fault added later without a case of its own puts the focus
    // there.
    default:
        return ClaimBox::DateFrom;
    }
}

QString ContractsSql()
{
    return QStringLiteral("Select c.company_id, m.Name_a, m.name_e, c.contract_id, c.Date_Start, c.Date_Stop, "
                          "c.iAdjust\r\nFrom Company_Contracts c Left Join Company m On m.Company_id = c.Company_id");
}

QString ContractListSql()
{
    return QStringLiteral("Select Contract_id, Contract_Name_a, Contract_Name_e From "
                          "Company_Contracts Order By Contract_id");
}

QString ClaimsSql()
{
    return QStringLiteral("Select * From Company_Claims Order By Claim_id");
}

QString ContractClaimsSql(int contractId)
{
    return QStringLiteral("Select Claim_id, Contract_id, Claim_Date, Date_From, Date_To, iAdjust From "
                          "Company_Claims Where Contract_id = %1")
        .arg(contractId);
}

QString ClaimBillsCriteria(int claimId)
{
    return QStringLiteral("(Deleted = 0) And (Claim_id = %1)").arg(claimId);
}

} // namespace CompanyClaimRules
