// The companies screen's and the contract lists' decisions.
#include "ContractRules.h"

#include "common/SqlText.h"

namespace ContractRules {

// Builds the query texts, row conditions, default values and yes-or-no decisions for contracts and
// companies as free functions that keep no state and touch no window or dataset. Typed text enters
// a query in one place only, the company find, where it passes through SqlText::likeLiteral; the
// other builders insert whole numbers or a condition made by the caller. The date and stop rules
// are asked of the patients functions, and what is added here is their translation into message
// numbers and button states.
QString CompaniesSql()
{
    return QStringLiteral("Select * From Company Order By Company_id;");
}

QString CompanyContractsSql(int companyId)
{
    return QStringLiteral("Select * From Company_Contracts Where (Company_id =%1) Order By Contract_id;")
        .arg(companyId);
}

QString InsuranceCompaniesSql()
{
    return QStringLiteral("Select IC_id,name_a,name_e   From InsuranceCompany Order By IC_id ");
}

QString ActiveContractsSql(const QString &condition)
{
    // The condition is joined as it stands, without brackets: "Contract_id <>7" gives
    // "(Is_active=1)  and Contract_id <>7".
    const QString where = condition.trimmed().isEmpty() ? QStringLiteral("(Is_active=1) ")
                                                        : QStringLiteral("(Is_active=1)  and ") + condition;
    return QStringLiteral("SELECT * FROM company_Contracts where ") + where + QStringLiteral(" ; ");
}

QString OtherContractsCondition(int contractId)
{
    return QStringLiteral("Contract_id <>%1").arg(contractId);
}

QString ContractRowCriteria(int contractId)
{
    return QStringLiteral("Contract_id=%1").arg(contractId);
}

QString ContractDetailsCriteria(int contractId)
{
    return QStringLiteral("(Contract_id=%1)").arg(contractId);
}

QString CompanyFindCondition(const QString &typed, bool arabic)
{
    if (typed.trimmed().isEmpty())
        return {};
    return (arabic ? QStringLiteral("Name_a Like ") : QStringLiteral("Name_e Like "))
           + SqlText::likeLiteral(typed, u"", u"", SqlText::Star::AnyText);
}

QList<QPair<QString, QVariant>> NewContractValues(const NewContract &c)
{
    return {
        {QStringLiteral("Company_id"), c.companyId},  {QStringLiteral("Contract_id"), 0},
        {QStringLiteral("Date_Contract"), c.today},   {QStringLiteral("Date_Start"), c.today},
        {QStringLiteral("Contract_Name_a"), c.nameA}, {QStringLiteral("Contract_Name_e"), c.nameE},
        {QStringLiteral("Payment_type"), 0},          {QStringLiteral("Bear_Type"), 0},
        {QStringLiteral("HasSpecialCost"), false},    {QStringLiteral("ShowWarning"), true},
        {QStringLiteral("ExtendedContract_id"), -1},  {QStringLiteral("Is_active"), true},
    };
}

int ContractDatesMessage(int start, int end)
{
    // There is no default branch, so a fault added to the enum without a case here would end in 0,
    // which means the dates may be saved.
    switch (patients::CheckContractDates(start, end)) {
    case patients::ContractDatesFault::Missing:
    case patients::ContractDatesFault::NotADay: // a day that does not exist is as good as none
        return 2;
    case patients::ContractDatesFault::EndNotAfterStart:
        return 3;
    case patients::ContractDatesFault::None:
        break;
    }
    return 0;
}

bool StopContractAllowed(bool hasRow, bool editing, long long today, int stop, int adjust)
{
    // The order matters: without a row, or during an edit, the stop and adjust values are not
    // looked at.
    return hasRow && !editing && patients::CanStopContract(today, stop, adjust);
}

bool ContractNameMatches(const QString &name, const QString &typed)
{
    // Only the beginning counts: "con" passes "Contract A" but not "New contract".
    return typed.isEmpty() || name.startsWith(typed, Qt::CaseInsensitive);
}

} // namespace ContractRules
