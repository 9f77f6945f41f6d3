// Wall-clock date-times with the zone's offset learnt once per day.
#include "WallClock.h"

#include <QHash>
#include <climits>

namespace {

constexpr int Mixed = INT_MIN; // the offset changes within that hour

// Offset from UTC (seconds) of the local zone from `from` to `to` on `date`,
// or Mixed when it changes between them.
int offsetBetween(QDate date, QTime from, QTime to)
{
    const int atStart = QDateTime(date, from).offsetFromUtc();
    const int atEnd = QDateTime(date, to).offsetFromUtc();
    return atStart == atEnd ? atStart : Mixed;
}

template <class Text>
bool digits(const Text &s, qsizetype at, int count, int *value)
{
    int v = 0;
    for (int k = 0; k < count; ++k) {
        const auto c = s[at + k];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

template <class Char>
void put(Char *out, int value, int count)
{
    for (int k = count - 1; k >= 0; --k) {
        out[k] = Char('0' + value % 10);
        value /= 10;
    }
}

template <class Char>
Char *writeText(Char *o, QDate date, QTime time, Char separator)
{
    put(o, date.year(), 4);
    o[4] = '-';
    put(o + 5, date.month(), 2);
    o[7] = '-';
    put(o + 8, date.day(), 2);
    o[10] = separator;
    put(o + 11, time.hour(), 2);
    o[13] = ':';
    put(o + 14, time.minute(), 2);
    o[16] = ':';
    put(o + 17, time.second(), 2);
    o[19] = '.';
    put(o + 20, time.msec(), 3);
    return o + 23;
}

// `s[i]` gives the code of character i (char16_t or char).
template <class Text>
QDateTime parseText(const Text &s, qsizetype size)
{
    int y, mo, d, h, mi, sec, ms;
    if (size != 23 || s[4] != '-' || s[7] != '-' || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':'
        || s[19] != '.' || !digits(s, 0, 4, &y) || !digits(s, 5, 2, &mo) || !digits(s, 8, 2, &d)
        || !digits(s, 11, 2, &h) || !digits(s, 14, 2, &mi) || !digits(s, 17, 2, &sec) || !digits(s, 20, 3, &ms))
        return {};
    return wallClockDateTime(QDate(y, mo, d), QTime(h, mi, sec, ms));
}

} // namespace

QDateTime wallClockDateTime(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return {};
    // Offsets by day, and by hour on the days the zone changes its offset.
    thread_local QHash<qint64, int> offsets;
    thread_local qint64 lastDay = -1; // rows come in order as a rule: the last day first
    thread_local int lastOffset = 0;
    const qint64 day = date.toJulianDay();
    if (day != lastDay) {
        auto it = offsets.constFind(day);
        if (it == offsets.constEnd()) {
            if (offsets.size() > 100000)
                offsets.clear();
            it = offsets.insert(day, offsetBetween(date, QTime(0, 0), QTime(23, 59, 59, 999)));
        }
        lastDay = day;
        lastOffset = *it;
    }
    int offset = lastOffset;
    if (offset == Mixed) {
        const qint64 hourKey = -(day * 24 + time.hour()) - 1; // apart from the days' keys
        auto it = offsets.constFind(hourKey);
        if (it == offsets.constEnd())
            it = offsets.insert(hourKey, offsetBetween(date, QTime(time.hour(), 0), QTime(time.hour(), 59, 59, 999)));
        offset = *it;
    }
    if (offset == Mixed)
        return QDateTime(date, time);
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

QString wallClockText(QDate date, QTime time, char16_t separator)
{
    QString s(23, Qt::Uninitialized);
    writeText(reinterpret_cast<char16_t *>(s.data()), date, time, separator);
    return s;
}

char *writeWallClockText(char *out, QDate date, QTime time, char separator)
{
    return writeText(out, date, time, separator);
}

QString wallClockText(const QDateTime &dt, char16_t separator)
{
    return dt.isValid() ? wallClockText(dt.date(), dt.time(), separator) : QString();
}

QDateTime parseWallClockText(QStringView s)
{
    return parseText(s.utf16(), s.size());
}

QDateTime parseWallClockText(QByteArrayView ascii)
{
    return parseText(ascii.data(), ascii.size());
}

QDateTime parseIsoDateTime(QStringView text)
{
    const QDateTime dt = parseWallClockText(text);
    return dt.isValid() ? dt : QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
}
