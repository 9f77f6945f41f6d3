#include "ReportFormat.h"

#include "platform/base/RealDates.h"

#include <optional>

namespace {

QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// A value's day and time of day as a date pattern shows them. A date is a
// day, not a moment: nothing here goes through the time zone, so formatting
// a cell costs no conversion to and from the system's clock. The day is kept
// as its own year, month and day: an integer date of a Hijri year prints in
// its calendar, where the 30th of a month may have no Gregorian twin.
struct DayAndTime {
    int year = 0;
    int month = 0;
    int day = 0;
    QTime time;
};

std::optional<DayAndTime> dayOf(QDate day, QTime time = QTime(0, 0))
{
    if (!day.isValid())
        return std::nullopt;
    return DayAndTime{day.year(), day.month(), day.day(), time};
}

std::optional<DayAndTime> integerDayOf(qint64 v)
{
    const int year = int(v / 10000), month = int(v / 100 % 100), day = int(v % 100);
    if (year >= 1300 && year <= 1499)
        return dates::IsRealIntDate(int(v)) ? std::optional(DayAndTime{year, month, day, QTime(0, 0)}) : std::nullopt;
    return dayOf(QDate(year, month, day));
}

std::optional<DayAndTime> dayAndTimeOf(const ReportValue &value, const QString &pattern)
{
    switch (value.type()) {
    case ReportValue::Type::Int:
    case ReportValue::Type::Money: {
        const qint64 v = value.toInt();
        if (v >= 10000101 && v <= 99991231)
            return integerDayOf(v);
        const bool timeOnly = !pattern.contains(u'd', Qt::CaseInsensitive) && !pattern.contains(u'y', Qt::CaseInsensitive);
        if (timeOnly && v >= 0 && v < 2400) {
            const QTime time(int(v / 100), int(v % 100));
            return dayOf(QDate(1899, 12, 30), time.isValid() ? time : QTime(0, 0));
        }
        return std::nullopt;
    }
    case ReportValue::Type::Date:
        return dayOf(value.toDate());
    default: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? dayOf(dt.date(), dt.time()) : std::nullopt;
    }
    }
}

QString twoDigits(int v)
{
    if (v < 0 || v > 99)
        return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    const QChar digits[2] = {QChar(u'0' + v / 10 % 10), QChar(u'0' + v % 10)};
    return QString(digits, 2);
}

bool hasNonZeroDigit(const QString &text)
{
    for (const QChar c : text)
        if (c >= u'1' && c <= u'9')
            return true;
    return false;
}

} // namespace

namespace ReportFormat {

bool isDatePattern(const QString &pattern)
{
    for (const char *t : {"d", "m", "y", "h", "n", "s"}) {
        if (pattern.contains(QLatin1String(t), Qt::CaseInsensitive) && !pattern.contains(u'0') && !pattern.contains(u'#'))
            return true;
    }
    return false;
}

QDateTime dateTimeOf(const ReportValue &value, const QString &pattern)
{
    if (value.type() == ReportValue::Type::Int || value.type() == ReportValue::Type::Money) {
        const qint64 v = value.toInt();
        if (v >= 10000101 && v <= 99991231)
            return QDate(int(v / 10000), int(v / 100 % 100), int(v % 100)).startOfDay();
        const bool timeOnly = !pattern.contains(u'd', Qt::CaseInsensitive) && !pattern.contains(u'y', Qt::CaseInsensitive);
        if (timeOnly && v >= 0 && v < 2400)
            return QDateTime(QDate(1899, 12, 30), QTime(int(v / 100), int(v % 100)));
        return {};
    }
    return value.toDateTime();
}

NumberPattern numberPattern(const QString &pattern)
{
    const qsizetype point = pattern.indexOf(u'.');
    const QString decimals = point < 0 ? QString() : pattern.mid(point + 1);
    NumberPattern p;
    p.minDecimals = int(decimals.count(u'0'));
    p.maxDecimals = int(decimals.count(u'0') + decimals.count(u'#'));
    p.grouping = pattern.left(point < 0 ? pattern.size() : point).contains(u',');
    return p;
}

QString number(const QString &pattern, const ReportValue &value)
{
    if (!value.isNumber())
        return value.toText();
    const auto [minDec, maxDec, grouping] = numberPattern(pattern);

    QString text;
    if (value.type() != ReportValue::Type::Float && maxDec <= 4)
        text = value.toMoney().rounded(maxDec).toString(maxDec);
    else
        text = QString::number(value.toDouble(), 'f', maxDec);
    if (maxDec > 0 && text.contains(u'.')) {
        qsizetype keep = text.size();
        while (keep > 0 && text[keep - 1] == u'0' && (keep - 1 - text.indexOf(u'.')) > minDec)
            --keep;
        text.truncate(keep);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    QString whole = text.section(u'.', 0, 0);
    const QString frac = text.contains(u'.') ? text.section(u'.', 1) : QString();
    if (grouping)
        whole = groupThousands(whole);
    QString out = whole + (frac.isEmpty() ? QString() : u'.' + frac);
    if (negative && hasNonZeroDigit(out))
        out.prepend(u'-');
    return out;
}

QString date(const QString &pattern, const ReportValue &value)
{
    const std::optional<DayAndTime> when = dayAndTimeOf(value, pattern);
    if (!when)
        return value.toText();
    const DayAndTime &d = *when;
    const QTime t = when->time;
    const bool twelve = pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    QString out;
    out.reserve(pattern.size() + 4);
    qsizetype i = 0;
    auto at = [&](QLatin1String tok) {
        return QStringView(pattern).mid(i, tok.size()).compare(tok, Qt::CaseInsensitive) == 0;
    };
    int hour = t.hour();
    if (twelve) {
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            out += QStringView(pattern).mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (at(QLatin1String("yyyy"))) { out += QString::number(d.year).rightJustified(4, u'0'); i += 4; }
        else if (at(QLatin1String("yy"))) { out += twoDigits(d.year % 100); i += 2; }
        else if (at(QLatin1String("dd"))) { out += twoDigits(d.day); i += 2; }
        else if (at(QLatin1String("d"))) { out += QString::number(d.day); i += 1; }
        else if (at(QLatin1String("mm"))) { out += twoDigits(d.month); i += 2; }
        else if (at(QLatin1String("m"))) { out += QString::number(d.month); i += 1; }
        else if (at(QLatin1String("hh"))) { out += twoDigits(hour); i += 2; }
        else if (at(QLatin1String("h"))) { out += QString::number(hour); i += 1; }
        else if (at(QLatin1String("nn"))) { out += twoDigits(t.minute()); i += 2; }
        else if (at(QLatin1String("n"))) { out += QString::number(t.minute()); i += 1; }
        else if (at(QLatin1String("ss"))) { out += twoDigits(t.second()); i += 2; }
        else if (at(QLatin1String("s"))) { out += QString::number(t.second()); i += 1; }
        else if (at(QLatin1String("ampm"))) { out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"); i += 4; }
        else { out += c; ++i; }
    }
    return out;
}

QString apply(const QString &pattern, const ReportValue &value)
{
    if (pattern.isEmpty())
        return value.toText();
    if (isDatePattern(pattern))
        return date(pattern, value);
    return number(pattern, value);
}

} // namespace ReportFormat
