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

// Whether a date pattern shows no day and no year: a whole number below
// 2400 is then a time of day.
bool showsTimeOnly(const QString &pattern)
{
    return !pattern.contains(u'd', Qt::CaseInsensitive) && !pattern.contains(u'y', Qt::CaseInsensitive);
}

std::optional<DayAndTime> dayAndTimeOf(const ReportValue &value, bool timeOnly)
{
    switch (value.type()) {
    case ReportValue::Type::Int:
    case ReportValue::Type::Money: {
        const qint64 v = value.toInt();
        if (v >= 10000101 && v <= 99991231)
            return integerDayOf(v);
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

// `v` with at least two digits ("05"), added to `out`.
void addTwoDigits(QString &out, int v)
{
    if (v < 0 || v > 99) {
        out += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
        return;
    }
    out += QChar(u'0' + v / 10);
    out += QChar(u'0' + v % 10);
}

// `v` as QString::number writes it, added to `out`.
void addNumber(QString &out, int v)
{
    if (v < 0 || v > 99) {
        out += QString::number(v);
        return;
    }
    if (v > 9)
        out += QChar(u'0' + v / 10);
    out += QChar(u'0' + v % 10);
}

// A year with at least four digits, as QString::number(year).rightJustified(4, '0') writes it.
void addYear(QString &out, int year)
{
    if (year < 0 || year > 9999) {
        out += QString::number(year).rightJustified(4, u'0');
        return;
    }
    out += QChar(u'0' + year / 1000);
    out += QChar(u'0' + year / 100 % 10);
    out += QChar(u'0' + year / 10 % 10);
    out += QChar(u'0' + year % 10);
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
        if (showsTimeOnly(pattern) && v >= 0 && v < 2400)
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
    return Pattern::forNumbers(pattern).apply(value);
}

QString date(const QString &pattern, const ReportValue &value)
{
    return Pattern::forDates(pattern).apply(value);
}

QString apply(const QString &pattern, const ReportValue &value)
{
    return Pattern(pattern).apply(value);
}

Pattern::Pattern(const QString &pattern)
{
    if (pattern.isEmpty())
        return;
    *this = isDatePattern(pattern) ? forDates(pattern) : forNumbers(pattern);
}

Pattern Pattern::forDates(const QString &pattern)
{
    Pattern p;
    p.m_kind = Kind::Date;
    p.m_text = pattern;
    p.readDate();
    return p;
}

Pattern Pattern::forNumbers(const QString &pattern)
{
    Pattern p;
    p.m_kind = Kind::Number;
    p.m_text = pattern;
    p.m_number = numberPattern(pattern);
    return p;
}

// The pattern's pieces, read from the left: a quoted text is kept as it
// stands, the longest field name at a place is a field, anything else is
// kept as it stands.
void Pattern::readDate()
{
    const QString &pattern = m_text;
    m_twelveHours = pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    m_timeOnly = showsTimeOnly(pattern);
    static const struct
    {
        QLatin1String name;
        Piece piece;
    } fields[] = {{QLatin1String("yyyy"), Piece::Year4}, {QLatin1String("yy"), Piece::Year2},
                  {QLatin1String("dd"), Piece::Day2},    {QLatin1String("d"), Piece::Day},
                  {QLatin1String("mm"), Piece::Month2},  {QLatin1String("m"), Piece::Month},
                  {QLatin1String("hh"), Piece::Hour2},   {QLatin1String("h"), Piece::Hour},
                  {QLatin1String("nn"), Piece::Minute2}, {QLatin1String("n"), Piece::Minute},
                  {QLatin1String("ss"), Piece::Second2}, {QLatin1String("s"), Piece::Second},
                  {QLatin1String("ampm"), Piece::AmPm}};
    QString literal;
    const auto endLiteral = [&] {
        if (!literal.isEmpty())
            m_parts.push_back({Piece::Literal, literal});
        literal.clear();
    };
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            literal += QStringView(pattern).mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        bool field = false;
        for (const auto &f : fields) {
            if (QStringView(pattern).mid(i, f.name.size()).compare(f.name, Qt::CaseInsensitive) == 0) {
                endLiteral();
                m_parts.push_back({f.piece, QString()});
                i += f.name.size();
                field = true;
                break;
            }
        }
        if (!field) {
            literal += c;
            ++i;
        }
    }
    endLiteral();
}

QString Pattern::dateText(const ReportValue &value) const
{
    const std::optional<DayAndTime> when = dayAndTimeOf(value, m_timeOnly);
    if (!when)
        return value.toText();
    const DayAndTime &d = *when;
    const QTime t = when->time;
    int hour = t.hour();
    if (m_twelveHours) {
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    QString out;
    out.reserve(m_text.size() + 4);
    for (const Part &p : m_parts) {
        switch (p.piece) {
        case Piece::Literal:
            out += p.literal;
            break;
        case Piece::Year4:
            addYear(out, d.year);
            break;
        case Piece::Year2:
            addTwoDigits(out, d.year % 100);
            break;
        case Piece::Day2:
            addTwoDigits(out, d.day);
            break;
        case Piece::Day:
            addNumber(out, d.day);
            break;
        case Piece::Month2:
            addTwoDigits(out, d.month);
            break;
        case Piece::Month:
            addNumber(out, d.month);
            break;
        case Piece::Hour2:
            addTwoDigits(out, hour);
            break;
        case Piece::Hour:
            addNumber(out, hour);
            break;
        case Piece::Minute2:
            addTwoDigits(out, t.minute());
            break;
        case Piece::Minute:
            addNumber(out, t.minute());
            break;
        case Piece::Second2:
            addTwoDigits(out, t.second());
            break;
        case Piece::Second:
            addNumber(out, t.second());
            break;
        case Piece::AmPm:
            out += t.hour() < 12 ? QLatin1String("am") : QLatin1String("pm");
            break;
        }
    }
    return out;
}

QString Pattern::numberText(const ReportValue &value) const
{
    if (!value.isNumber())
        return value.toText();
    const NumberPattern &p = m_number;
    if (value.type() != ReportValue::Type::Float && p.maxDecimals <= 4) {
        char16_t digits[32];
        const qsizetype first = moneyDigits(value.toMoney(), p.maxDecimals, digits);
        return laidOut(QStringView(digits + first, 32 - first), p);
    }
    return laidOut(QString::number(value.toDouble(), 'f', p.maxDecimals), p);
}

QString Pattern::apply(const ReportValue &value) const
{
    switch (m_kind) {
    case Kind::Date:
        return dateText(value);
    case Kind::Number:
        return numberText(value);
    case Kind::Plain:
        break;
    }
    return value.toText();
}

} // namespace ReportFormat
