// The filter of a numbered report.
#include "client/reports/ReportFilter.h"

#include "client/core/FilterText.h"
#include "common/SqlText.h"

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
    return number ? QString::number(*number) : SqlText::quoted(code);
}

QString StoredDateCondition(const QString &column, int first, int last)
{
    if (first > 0 && last > 0)
        return column + QStringLiteral(" Between ") + QString::number(first) + QStringLiteral(" And ") + QString::number(last);
    if (first > 0)
        return column + QStringLiteral(" >= ") + QString::number(first);
    if (last > 0)
        return column + QStringLiteral(" <= ") + QString::number(last);
    return {};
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
