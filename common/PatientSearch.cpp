// The patient search parts.
#include "common/PatientSearch.h"

#include "common/SqlText.h"

namespace {

// Turns the text typed in the search boxes into SQL conditions. Names and phones pass through
// SqlText::likePattern and then SqlText::quoted, while a file number has to parse as a number
// first.
QString anyText(QStringView typed)
{
    return SqlText::likePattern(typed, SqlText::Star::AnyText);
}

} // namespace

QString PatientNameCondition(QStringView name, QStringView family, bool rightToLeft, const QString &prefix)
{
    // Two blank boxes have to stop here, because the joined pattern would be a bare % and match
    // any name that is not null.
    if (name.trimmed().isEmpty() && family.trimmed().isEmpty())
        return QString();
    const QString pattern = anyText(name) + u'%' + anyText(family);
    const QString column = rightToLeft ? QStringLiteral("Cust_name") : QStringLiteral("Cust_name_e");
    return prefix + column + QStringLiteral(" Like ") + SqlText::quoted(pattern);
}

QString PhoneCondition(QStringView phone, bool contains)
{
    if (phone.trimmed().isEmpty())
        return QString();
    const QString around = contains ? QStringLiteral("%") : QString();
    return QStringLiteral("Phone Like ") + SqlText::quoted(around + anyText(phone) + around);
}

QString FileNumberCondition(QStringView text, const QString &column)
{
    // Text that does not parse drops the condition just as 0 does, so it does not narrow the
    // search.
    const auto number = SqlText::parseInt32(text);
    if (!number || *number <= 0)
        return QString();
    return column + u'=' + QString::number(*number);
}
