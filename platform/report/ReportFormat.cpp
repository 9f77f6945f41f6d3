#include "ReportFormat.h"

#include "platform/base/RealDates.h"

#include <optional>

namespace {

// A number's digits "-1234.5600" laid out as a pattern shows them: the
// trailing zeros past the decimals always shown dropped (and the point with
// them when none is left), thousands grouped; a minus only before a number
// that shows a digit other than zero. One pass, one allocation.
QString laidOut(QStringView text, const ReportFormat::NumberPattern &p)
{
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.mid(1);
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.left(point);
    QStringView frac = point < 0 ? QStringView() : text.mid(point + 1);
    qsizetype keep = frac.size();
    while (keep > p.minDecimals && frac[keep - 1] == u'0')
        --keep;
    frac = frac.left(keep);
    const auto nonZero = [](QStringView digits) {
        for (const QChar c : digits) {
            if (c >= u'1' && c <= u'9')
                return true;
        }
        return false;
    };
    QString out;
    out.reserve(whole.size() + whole.size() / 3 + frac.size() + 2);
    if (negative && (nonZero(whole) || nonZero(frac)))
        out += u'-';
    const qsizetype n = whole.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p.grouping && i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += whole[i];
    }
    if (!frac.isEmpty()) {
        out += u'.';
        out += frac;
    }
    return out;
}

// An amount of money rounded half away from zero to `decimals` places (0..4)
// as "-1234.50", written without a temporary string.
qsizetype moneyDigits(Currency amount, int decimals, char16_t (&buffer)[32])
{
    const int64_t raw = amount.rounded(decimals).raw();
    uint64_t magnitude = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    for (int i = decimals; i < 4; ++i)
        magnitude /= 10;
    qsizetype at = 32;
    for (int i = 0; i < decimals; ++i) {
        buffer[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    }
    if (decimals > 0)
        buffer[--at] = u'.';
    do {
        buffer[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (raw < 0)
        buffer[--at] = u'-';
    return at;
}

// A value's day and time of day as a date pattern shows them. A date is a
// day, not a moment: nothing here goes through the time zone, so formatting
// a cell costs no conversion to and from the system's clock. The day is kept
// as its own year, month and day: an integer date of a Hijri year prints in
// its calendar, where the 30th of a month may have no Gregorian twin.
struct DayAndTime
{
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

bool isHijriYear(int year)
{
    return year >= 1300 && year <= 1499;
}

std::optional<DayAndTime> integerDayOf(qint64 v)
{
    const int year = int(v / 10000), month = int(v / 100 % 100), day = int(v % 100);
    if (isHijriYear(year))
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
        const bool timeOnly =
            !pattern.contains(u'd', Qt::CaseInsensitive) && !pattern.contains(u'y', Qt::CaseInsensitive);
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

} // namespace

namespace ReportFormat {

bool isDatePattern(const QString &pattern)
{
    // A date letter and no number mark; one pass, as every cell asks it.
    bool letter = false;
    for (const QChar c : pattern) {
        if (c == u'0' || c == u'#')
            return false;
        switch (c.unicode() | 0x20) { // ASCII letters to lower case
        case u'd':
        case u'm':
        case u'y':
        case u'h':
        case u'n':
        case u's':
            letter = true;
            break;
        default:
            break;
        }
    }
    return letter;
}

QDateTime dateTimeOf(const ReportValue &value, const QString &pattern)
{
    if (value.type() == ReportValue::Type::Int || value.type() == ReportValue::Type::Money) {
        const qint64 v = value.toInt();
        if (v >= 10000101 && v <= 99991231) {
            // A day of a Hijri year is no day of the Gregorian count.
            if (isHijriYear(int(v / 10000)))
                return {};
            return QDate(int(v / 10000), int(v / 100 % 100), int(v % 100)).startOfDay();
        }
        const bool timeOnly =
            !pattern.contains(u'd', Qt::CaseInsensitive) && !pattern.contains(u'y', Qt::CaseInsensitive);
        if (timeOnly && v >= 0 && v < 2400)
            return QDateTime(QDate(1899, 12, 30), QTime(int(v / 100), int(v % 100)));
        return {};
    }
    return value.toDateTime();
}

NumberPattern numberPattern(const QString &pattern)
{
    NumberPattern p;
    bool decimals = false; // past the first point
    for (const QChar c : pattern) {
        if (!decimals && c == u'.')
            decimals = true;
        else if (!decimals && c == u',')
            p.grouping = true;
        else if (decimals && c == u'0')
            ++p.minDecimals;
        else if (decimals && c == u'#')
            ++p.maxDecimals;
    }
    p.maxDecimals += p.minDecimals;
    return p;
}

QString number(const QString &pattern, const ReportValue &value)
{
    if (!value.isNumber())
        return value.toText();
    const NumberPattern p = numberPattern(pattern);
    if (value.type() != ReportValue::Type::Float && p.maxDecimals <= 4) {
        char16_t digits[32];
        const qsizetype first = moneyDigits(value.toMoney(), p.maxDecimals, digits);
        return laidOut(QStringView(digits + first, 32 - first), p);
    }
    return laidOut(QString::number(value.toDouble(), 'f', p.maxDecimals), p);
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
        if (at(QLatin1String("yyyy"))) {
            out += QString::number(d.year).rightJustified(4, u'0');
            i += 4;
        } else if (at(QLatin1String("yy"))) {
            out += twoDigits(d.year % 100);
            i += 2;
        } else if (at(QLatin1String("dd"))) {
            out += twoDigits(d.day);
            i += 2;
        } else if (at(QLatin1String("d"))) {
            out += QString::number(d.day);
            i += 1;
        } else if (at(QLatin1String("mm"))) {
            out += twoDigits(d.month);
            i += 2;
        } else if (at(QLatin1String("m"))) {
            out += QString::number(d.month);
            i += 1;
        } else if (at(QLatin1String("hh"))) {
            out += twoDigits(hour);
            i += 2;
        } else if (at(QLatin1String("h"))) {
            out += QString::number(hour);
            i += 1;
        } else if (at(QLatin1String("nn"))) {
            out += twoDigits(t.minute());
            i += 2;
        } else if (at(QLatin1String("n"))) {
            out += QString::number(t.minute());
            i += 1;
        } else if (at(QLatin1String("ss"))) {
            out += twoDigits(t.second());
            i += 2;
        } else if (at(QLatin1String("s"))) {
            out += QString::number(t.second());
            i += 1;
        } else if (at(QLatin1String("ampm"))) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 4;
        } else {
            out += c;
            ++i;
        }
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
