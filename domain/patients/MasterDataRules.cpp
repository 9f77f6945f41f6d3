// The shared master-data rules.
#include "MasterDataRules.h"

#include <QRegularExpression>

#include <algorithm>

namespace MasterDataRules {

bool CompleteNames(QString &nameA, QString &nameE)
{
    const bool blankA = nameA.trimmed().isEmpty();
    const bool blankE = nameE.trimmed().isEmpty();
    if (blankA && blankE)
        return false;
    if (blankA)
        nameA = nameE;
    else if (blankE)
        nameE = nameA;
    return true;
}

int ClampReturnDays(int days)
{
    return std::clamp(days, MinReturnDays, MaxReturnDays);
}

int ChosenOrZero(int id)
{
    return id < 1 ? 0 : id;
}

int FirstFreeDoctorNumber(int start, const std::function<bool(int)> &keptByInvoices)
{
    // Numbers start at 1, so a start of 0 or below begins the search there.
    int number = std::max(start, 1);
    // Counts up one number at a time until the callback answers false, so the callback must do so
    // eventually; an empty callback accepts the first number.
    while (keptByInvoices && keptByInvoices(number))
        ++number;
    return number;
}

bool IsDay(int day)
{
    return day >= FirstDay && day <= LastDay;
}

DutyPeriod HolidayPeriod()
{
    DutyPeriod p;
    p.clinicId = -1;
    p.holiday = true;
    return p;
}

std::optional<int> ParseDutyTime(QStringView text)
{
    const QString t = text.trimmed().toString();
    static const QRegularExpression parted(QStringLiteral("^([0-9]{1,2})[:.]([0-9]{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    // Text that matches neither pattern leaves both at -1, and the range test below then refuses
    // it.
    int hour = -1, minute = -1;
    if (const QRegularExpressionMatch m = parted.match(t); m.hasMatch()) {
        hour = m.captured(1).toInt();
        minute = m.captured(2).toInt();
    } else if (digits.match(t).hasMatch()) {
        const int n = t.toInt();
        // One or two digits are an hour alone, so "8" becomes 800. Longer text splits at the last
        // two digits: "1330" gives 13 and 30, while "2400" gives hour 24 and is refused.
        hour = t.size() <= 2 ? n : n / 100;
        minute = t.size() <= 2 ? 0 : n % 100;
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return hour * 100 + minute;
}

DoctorIdList ParseDoctorIdList(QStringView text)
{
    DoctorIdList list;
    for (QStringView item : text.split(u',')) {
        item = item.trimmed();
        if (item.isEmpty())
            continue;
        // The five-digit limit also keeps toInt within the range of int, so the conversion below
        // cannot overflow.
        const bool digits =
            item.size() <= 5 && std::all_of(item.begin(), item.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits) {
            list.badItem = item.toString();
            // Drops the numbers already read, so a caller never gets part of a malformed list.
            list.ids.clear();
            return list;
        }
        const int id = item.toInt();
        // Compares numbers, not text, so "7,007" yields a single 7.
        if (!list.ids.contains(id))
            list.ids << id;
    }
    return list;
}

QString AppendDoctorId(const QString &text, int id)
{
    // Does not look for the number in the text; ParseDoctorIdList drops repeats when the text is
    // read.
    return text.isEmpty() ? QString::number(id) : text + QLatin1Char(',') + QString::number(id);
}

Currency ClampDiscountPercent(Currency percent)
{
    return std::clamp(percent, Currency(0), Currency(100));
}

bool PriceFits(qint64 units)
{
    // The price is compared as a 64-bit value, so a number too large for the column is refused
    // before it is narrowed.
    return units >= 0 && units <= MaxPrice;
}

} // namespace MasterDataRules
