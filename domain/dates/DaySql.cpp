// Conditions on dated rows by real days; see DaySql.h.
#include "domain/dates/DaySql.h"

#include "platform/base/RealDates.h"

#include <QStringList>
#include <algorithm>

namespace days {

namespace {

// Writes SQL text that picks or orders rows by real day; no query runs here. DaySql, DateSql and
// DatesSql turn their input into real days and pass them to DaysSql, which joins one date range
// per calendar, and per adjustment for Hijri, with Or. RealDaySql and MonthOrderSql work the other
// way and write the day count itself as SQL arithmetic. The calendar limits below appear again as
// literals in those two, so they must change together.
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
    // 1499 is a leap year of the tabular calendar, so its twelfth month has a 30th day. A date
    // that is no day would count as 0 and clip every Hijri term away.
    static const Calendar c{true, dates::DayNumber(13000101), dates::DayNumber(14991230)};
    return c;
}

// The dates of `calendar` from day number `from` to `to` (shifted into the
// calendar's own count), clipped to its years; empty when none is left.
QString datesTerm(const QString &column, const Calendar &calendar, long long from, long long to)
{
    // Clipping comes before the conversion to Integer dates, which has no date to give outside the
    // calendar's years.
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
    // NULL counts as 0 here as in RealDaySql; a bare "= 0" would drop those rows.
    if (adjust == 0)
        return QStringLiteral("(") + column + QStringLiteral(" = 0 Or ") + column + QStringLiteral(" Is Null)");
    return column + QStringLiteral(" = ") + QString::number(adjust);
}

} // namespace

QString DaysSql(const DateColumn &column, const Days &range)
{
    QStringList terms;
    const auto add = [&](const Calendar &calendar, long long shift, const QString &adjustCondition) {
        // A Hijri row with adjustment a names its tabular day less a, so the search adds a: real
        // day 2461388 is looked for as 2461389 under 1 and as 2461386 under -2. An open side takes
        // the calendar's own limit, unshifted.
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
    // Days reads 0 as an open side, so {0, 0} passed on would pick the dates of all years instead
    // of none.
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
    // A negative date counts as 0 and leaves its side open.
    from = std::max(from, 0);
    to = std::max(to, 0);
    if (from == 0 && to == 0)
        return {};
    // Between gives nothing when a side is no day: 20260231 to 20260305 falls through to the plain
    // integer comparison below.
    if (const std::optional<Days> range = Between(from, to, adjust))
        return DaysSql(column, *range);
    if (from > 0 && to > 0)
        return QStringLiteral("(") + column.date + QStringLiteral(" Between ") + QString::number(from)
               + QStringLiteral(" And ") + QString::number(to) + QStringLiteral(")");
    return QStringLiteral("(") + column.date + (from > 0 ? QStringLiteral(" >= ") : QStringLiteral(" <= "))
           + QString::number(from > 0 ? from : to) + QStringLiteral(")");
}

QString RealDaySql(const DateColumn &column)
{
    // The counts of platform/base/RealDates.cpp in SQL integer arithmetic:
    // the Julian day number of a Gregorian date, the tabular count of a
    // Hijri one moved back by the row's adjustment.
    const QString d = column.date;
    const QString y = QStringLiteral("(%1 / 10000)").arg(d);
    // The space after the SQL modulo sign matters: "%100" would be read by arg as a placeholder.
    const QString m = QStringLiteral("(%1 / 100 % 100)").arg(d);
    const QString day = QStringLiteral("(%1 % 100)").arg(d);
    // Gregorian: a = (14 - m) / 12, years from -4800 and months from March.
    const QString a = QStringLiteral("((14 - %1) / 12)").arg(m);
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the year's end. For 20260310, a = 0, yy = 6826 and mm = 0, giving day 2461110.
    const QString yy = QStringLiteral("(%1 + 4800 - %2)").arg(y, a);
    const QString mm = QStringLiteral("(%1 + 12 * %2 - 3)").arg(m, a);
    const QString gregorian =
        QStringLiteral("(%1 + (153 * %2 + 2) / 5 + 365 * %3 + %3 / 4 - %3 / 100 + %3 / 400 - 32045)").arg(day, mm, yy);
    const QString adjust =
        column.adjust.isEmpty() ? QStringLiteral("0") : QStringLiteral("IsNull(%1, 0)").arg(column.adjust);
    // For 14480705 with adjustment 1: 1948438 + 512769 + 177 + 5 - 1 = 2461388. Each division must
    // stay an integer division, as the fractions dropped set the month and year lengths.
    const QString hijri = QStringLiteral("(1948438 + (10631 * (%1 - 1) + 14) / 30 + (59 * (%2 - 1) + 1) / 2 + %3 - %4)")
                              .arg(y, m, day, adjust);
    return QStringLiteral("(Case When %1 Between 19000101 And 20991231 Then %2 When %1 Between 13000101 And 14991230 "
                          "Then %3 Else 0 End)")
        .arg(d, gregorian, hijri);
}

QString MonthOrderSql(const QString &year, const QString &month)
{
    // The casts let year and month come as texts of digits; 1448 and 7 give 14480701.
    const QString first =
        QStringLiteral("(Cast(%1 As Integer) * 10000 + Cast(%2 As Integer) * 100 + 1)").arg(year, month);
    // Doubling leaves room for the calendar to break a tie: Rajab 1448 starts on day 2461385 and
    // gets 4922771, a Gregorian month starting that day 4922770.
    return QStringLiteral("(%1 * 2 + (Case When %2 Between 13000101 And 14991230 Then 1 Else 0 End))")
        .arg(RealDaySql({first, {}}), first);
}

} // namespace days
