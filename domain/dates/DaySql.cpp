// Conditions on dated rows by real days; see DaySql.h.
#include "domain/dates/DaySql.h"

#include "platform/base/RealDates.h"

#include <QStringList>
#include <algorithm>

namespace days {

namespace {

struct Calendar
{
    bool hijri;
    long long firstDay, lastDay; // day numbers of the calendar's first and last date
};

const Calendar &gregorian()
{
    static const Calendar c{false, dates::DayNumber(19000101), dates::DayNumber(20991231)};
    return c;
}

const Calendar &hijri()
{
    static const Calendar c{true, dates::DayNumber(13000101), dates::DayNumber(14991230)};
    return c;
}

// The dates of `calendar` from day number `from` to `to` (shifted into the
// calendar's own count), clipped to its years; empty when none is left.
QString datesTerm(const QString &column, const Calendar &calendar, long long from, long long to)
{
    from = std::max(from, calendar.firstDay);
    to = std::min(to, calendar.lastDay);
    if (from > to)
        return {};
    const QString first = QString::number(dates::IntDateOfDayNumber(from, calendar.hijri));
    if (from == to)
        return column + QStringLiteral(" = ") + first;
    return column + QStringLiteral(" Between ") + first + QStringLiteral(" And ")
           + QString::number(dates::IntDateOfDayNumber(to, calendar.hijri));
}

QString adjustIs(const QString &column, int adjust)
{
    if (adjust == 0)
        return QStringLiteral("(") + column + QStringLiteral(" = 0 Or ") + column + QStringLiteral(" Is Null)");
    return column + QStringLiteral(" = ") + QString::number(adjust);
}

} // namespace

QString DaysSql(const DateColumn &column, const Days &range)
{
    QStringList terms;
    const auto add = [&](const Calendar &calendar, long long shift, const QString &adjustCondition) {
        const long long from = range.first != 0 ? range.first + shift : calendar.firstDay;
        const long long to = range.last != 0 ? range.last + shift : calendar.lastDay;
        const QString term = datesTerm(column.date, calendar, from, to);
        if (term.isEmpty())
            return;
        terms << (adjustCondition.isEmpty()
                      ? term
                      : QStringLiteral("(") + term + QStringLiteral(" And ") + adjustCondition + QStringLiteral(")"));
    };
    add(gregorian(), 0, {});
    if (column.adjust.isEmpty())
        add(hijri(), 0, {});
    else
        for (int adjust = MinAdjust; adjust <= MaxAdjust; ++adjust)
            add(hijri(), adjust, adjustIs(column.adjust, adjust));
    if (terms.isEmpty())
        return QStringLiteral("(1 = 0)");
    return QStringLiteral("(") + terms.join(QStringLiteral(" Or ")) + QStringLiteral(")");
}

QString DaySql(const DateColumn &column, long long day)
{
    if (day == 0)
        return QStringLiteral("(1 = 0)");
    return DaysSql(column, {day, day});
}

QString DateSql(const DateColumn &column, int date, int adjust)
{
    const long long day = RealDay(date, adjust);
    if (day == 0)
        return QStringLiteral("(") + column.date + QStringLiteral(" = ") + QString::number(date) + QStringLiteral(")");
    return DaySql(column, day);
}

QString DatesSql(const DateColumn &column, int from, int to, int adjust)
{
    from = std::max(from, 0);
    to = std::max(to, 0);
    if (from == 0 && to == 0)
        return {};
    if (const std::optional<Days> range = Between(from, to, adjust))
        return DaysSql(column, *range);
    if (from > 0 && to > 0)
        return QStringLiteral("(") + column.date + QStringLiteral(" Between ") + QString::number(from)
               + QStringLiteral(" And ") + QString::number(to) + QStringLiteral(")");
    return QStringLiteral("(") + column.date + (from > 0 ? QStringLiteral(" >= ") : QStringLiteral(" <= "))
           + QString::number(from > 0 ? from : to) + QStringLiteral(")");
}

} // namespace days
