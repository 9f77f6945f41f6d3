// The filter of a numbered report.
#include "client/reports/ReportFilter.h"

#include "client/core/FilterText.h"
#include "common/SetupData.h"
#include "common/SqlText.h"

#include <algorithm>

// Builds the pieces of a report's Where and Order By as text. Conditions are joined onto one
// growing string, and a period becomes a condition on the days the rows name. For a period, the
// column is first paired with its adjustment column, then the typed dates are turned into a range
// of days, with plain integer comparison as the fallback. An empty result stands for no
// restriction.
ReportFilter &ReportFilter::add(const QString &condition)
{
    AddCondition(condition, m_text, true);
    return *this;
}

ReportFilter &ReportFilter::addCode(const QString &column, const QString &code)
{
    if (code.trimmed().isEmpty())
        return *this;
    return add(column + u'=' + ReportCodeText(code));
}

QString ReportCodeText(const QString &code)
{
    // A list's codes are numbers; anything else is written as a quoted text.
    const std::optional<int64_t> number = SqlText::parseInteger(code);
    // The number is printed from its parsed value, so the typed characters themselves reach the
    // SQL text only through the quoting branch.
    return number ? QString::number(*number) : SqlText::quoted(code);
}

QString CodeCriteria(const QString &column, const QString &code)
{
    return column + QStringLiteral("=") + ReportCodeText(code);
}

namespace {

QString plainDateCondition(const QString &column, int first, int last)
{
    // For example, 20240101 and 20240131 on Bill_date give "Bill_date Between 20240101 And
    // 20240131"; with the last date 0 the result is "Bill_date >= 20240101".
    if (first > 0 && last > 0)
        return column + QStringLiteral(" Between ") + QString::number(first) + QStringLiteral(" And ")
               + QString::number(last);
    if (first > 0)
        return column + QStringLiteral(" >= ") + QString::number(first);
    if (last > 0)
        return column + QStringLiteral(" <= ") + QString::number(last);
    return {};
}

} // namespace

QString StoredDaysCondition(const days::DateColumn &column, int first, int last, int adjust)
{
    if (first <= 0 && last <= 0)
        return {};
    // Negative dates are raised to 0 so that they too count as an open side.
    const std::optional<days::Days> range = days::Between(std::max(first, 0), std::max(last, 0), adjust);
    if (!range)
        return plainDateCondition(column.date, first, last);
    return days::DaysSql(column, *range);
}

days::DateColumn ReportDateColumn(const QString &column)
{
    // Everything before the last dot is the table: "Bills_a.Bill_date" splits into "Bills_a" and
    // "Bill_date", and a name without a dot leaves the table empty.
    const QString table = column.section(u'.', 0, -2);
    const QString name = column.section(u'.', -1);
    if (table.isEmpty()) {
        if (name.compare(QLatin1String("Bill_date"), Qt::CaseInsensitive) == 0)
            return {column, QStringLiteral("Bills_a.iAdjust")};
        if (name.compare(QLatin1String("Trans_date"), Qt::CaseInsensitive) == 0)
            return {column, QStringLiteral("Vouchers.iAdjust")};
        return {column, {}};
    }
    for (const char *dated : {"Bills_a", "Vouchers", "Reservations"})
        if (table.compare(QLatin1String(dated), Qt::CaseInsensitive) == 0)
            return {column, table + QStringLiteral(".iAdjust")};
    return {column, {}};
}

QString ReportDayOrder(const QString &column)
{
    // Ordering uses the same adjustment column as the filter, so both agree on the day a row
    // names.
    return days::RealDaySql(ReportDateColumn(column));
}

QString StoredDateCondition(const QString &column, int first, int last)
{
    return StoredDaysCondition(ReportDateColumn(column), first, last, SetupData.iHijriAdjust);
}

QString PatientKindCondition(const QString &column, PatientKind kind)
{
    switch (kind) {
    case PatientKind::Company:
        return column + QStringLiteral("=2");
    case PatientKind::Normal:
        return column + QStringLiteral("=1");
    case PatientKind::All:
        break;
    }
    return {};
}
