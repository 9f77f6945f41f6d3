// Filter conditions and text helpers.
#include "FilterText.h"

#include "CommonClient.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/core/VelText.h"

#include <QRegularExpression>

namespace {

// Eighteen digits stay within a signed 64-bit number, whose largest value has 19; digits of other
// scripts, such as Arabic-Indic ones, do not match.
bool isWholeNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    return digits.match(text).hasMatch();
}

// ShowErrorAbort does not come back, which lets NumberListFilter read its optional after this call
// without a second test.
[[noreturn]] void refuseItem(const QString &item)
{
    ShowErrorAbort(Vel::LangText(QStringLiteral("'%1' ليس رقماً أو مدى من رقمين.").arg(item),
                                 QStringLiteral("'%1' is not a number or a range of two numbers.").arg(item)));
}

} // namespace

void AddCondition(const QString &condition, QString &filter, bool andFlag)
{
    AppendCondition(condition, filter, andFlag);
}

QString NumberListFilter(const QString &list, const QString &field)
{
    // Stopped here because NumberListCondition takes a blank list as valid and answers an empty
    // condition.
    if (list.trimmed().isEmpty())
        ShowErrorAbort(Vel::LangText(QStringLiteral("لاتوجد أرقام."), QStringLiteral("No numbers.")));
    QString bad;
    const std::optional<QString> filter = NumberListCondition(list, field, &bad);
    if (!filter)
        refuseItem(bad);
    return *filter;
}

// Takes the items off a copy of the list one by one. For field No, "1-5,9" gives "(No Between 1
// And 5) Or (No = 9)"; the first bad item ends the walk and drops what was built.
std::optional<QString> NumberListCondition(const QString &list, const QString &field, QString *badItem)
{
    const QString separators = QStringLiteral(" ,");
    QString rest = list;
    QString filter;
    const auto refuse = [badItem](const QString &item) {
        if (badItem)
            *badItem = item;
        return std::nullopt;
    };
    while (!rest.isEmpty()) {
        const QString item = Vel::NextToken(rest, separators);
        if (item.isEmpty())
            continue;
        const qsizetype dash = item.indexOf(u'-');
        if (dash < 0) {
            if (!isWholeNumber(item))
                return refuse(item);
            AddCondition(field + QStringLiteral(" = ") + item, filter, false);
            continue;
        }
        const QString from = item.left(dash);
        const QString to = item.mid(dash + 1).section(u'-', 0, 0);
        // "1-2-3" splits into 1 and 2, so only the count of dashes refuses it; "-5" has an empty
        // left side, so negative numbers are refused as well.
        if (!isWholeNumber(from) || !isWholeNumber(to) || item.count(u'-') > 1)
            return refuse(item);
        AddCondition(field + QStringLiteral(" Between ") + from + QStringLiteral(" And ") + to, filter, false);
    }
    return filter;
}

void KeepPhoneChars(QString &text)
{
    text = text.trimmed();
    // One pass turns four blanks into two, so the replacement is repeated until no pair is left.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    QString kept;
    for (const QChar c : std::as_const(text)) {
        if (c == u' ' || c == u'+' || c == u'-' || (c >= u'0' && c <= u'9'))
            kept += c;
    }
    text = kept;
}

bool IsIntegerText(const QString &text)
{
    bool ok = false;
    // Writing the number back catches what toInt accepts in other forms: "007" and "+7" both give
    // 7, whose text differs from them. A number beyond int already fails in toInt.
    const int value = text.toInt(&ok);
    return ok && QString::number(value) == text;
}

QString IntToStrZeroPad(int width, qint64 value)
{
    return Vel::IntToStrPad(width, value);
}

QString BoolToDigit(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
