/*
 * Stores a date and time as one 64-bit number: the Julian day times the milliseconds in a day,
 * plus the milliseconds since midnight. toStored brings the accepted kinds of value into that form
 * through encode, and decode takes it apart again for reading and formatting. Date and time are
 * taken as they stand, with no time zone conversion.
 */
#include "DateTimeField.h"

#include "ClientDataSet.h"

#include <cmath>

namespace {
constexpr qint64 MsPerDay = 86400000;
const QDate PlatformEpoch(1899, 12, 30);

// The platform's picture ("dd/mm/yyyy hh:nn") as a Qt format: "m" right
// after an hour means minutes, "n" always does.
QString qtFormat(const QString &picture)
{
    // Works on runs of one letter, ignoring case. "dd/mm/yyyy hh:nn" becomes "dd/MM/yyyy hh:mm":
    // the slash leaves "mm" a month, and "nn" turns into minutes.
    QString out;
    bool afterHour = false;
    for (int i = 0; i < picture.size();) {
        const QChar c = picture[i];
        int run = 1;
        while (i + run < picture.size() && picture[i + run].toLower() == c.toLower())
            ++run;
        const QChar l = c.toLower();
        if (l == u'm')
            out += afterHour ? QString(run, u'm') : QString(run, u'M');
        else if (l == u'n')
            out += QString(run, u'm');
        else if (l == u'h' || l == u'd' || l == u'y' || l == u's')
            out += QString(run, l);
        else
            out += QString(run, c);
        // Colons, spaces and "m" keep the hour context, other characters end it. In "hh:mm dd/mm"
        // the first "mm" is minutes, and the "dd" makes the second one the month.
        if (l == u'h')
            afterHour = true;
        else if (l != u':' && l != u' ' && l != u'm')
            afterHour = false;
        i += run;
    }
    return out;
}
} // namespace

DateTimeField::DateTimeField(const QString &name) : Field(name, FieldType::DateTime, StorageKind::Int64) {}

qint64 DateTimeField::encode(const QDateTime &value)
{
    return value.date().toJulianDay() * MsPerDay + value.time().msecsSinceStartOfDay();
}

QDateTime DateTimeField::decode(qint64 stored)
{
    // Division truncates toward zero, so negative values are rounded down by hand. A stored -1
    // gives day -1 and 86399999 ms, the last millisecond of that day, instead of a negative time.
    const qint64 day = stored >= 0 ? stored / MsPerDay : -((-stored + MsPerDay - 1) / MsPerDay);
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(stored - day * MsPerDay)));
}

QDateTime DateTimeField::parse(const QString &text)
{
    const QString t = text.trimmed();
    // The first format that fits the whole text wins. Slashed dates put the day first, so
    // "3/4/2024" is 3 April.
    for (const char *f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-ddThh:mm:ss.zzz",
                          "yyyy-MM-dd", "d/M/yyyy h:mm:ss", "d/M/yyyy h:mm", "d/M/yyyy"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

QDateTime DateTimeField::AsDateTime() const
{
    const QVariant s = stored();
    return s.isValid() ? decode(s.toLongLong()) : QDateTime();
}

double DateTimeField::AsFloat() const
{
    const QDateTime dt = AsDateTime();
    if (!dt.isValid())
        return 0;
    // 31 December 1899 at 06:00 is 1 + 21600000 / 86400000 = 1.25.
    return double(PlatformEpoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / double(MsPerDay);
}

QString DateTimeField::stringRule() const
{
    return textOf(false);
}

QVariant DateTimeField::toStored(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return encode(value.toDateTime());
    case QMetaType::QDate:
        return encode(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::Double: {
        const double days = value.toDouble();
        // The whole part counts days and the rest is the time: 2.5 gives 1 January 1900 at 12:00.
        const double whole = std::floor(days);
        const QDateTime dt(PlatformEpoch.addDays(qint64(whole)),
                           QTime::fromMSecsSinceStartOfDay(int(std::llround((days - whole) * MsPerDay) % MsPerDay)));
        return encode(dt);
    }
    case QMetaType::QString: {
        // Blank text means Null, not a failed conversion.
        if (value.toString().trimmed().isEmpty())
            return QVariant();
        const QDateTime dt = parse(value.toString());
        if (!dt.isValid())
            raiseConversion(value, QStringLiteral("date and time"));
        return encode(dt);
    }
    default:
        // Other types, integers among them, are refused. raiseConversion does not return, so no
        // value follows.
        raiseConversion(value, QStringLiteral("date and time"));
    }
}

QVariant DateTimeField::fromStored(const QVariant &stored) const
{
    return decode(stored.toLongLong());
}

QString DateTimeField::textOf(bool display) const
{
    const QDateTime dt = AsDateTime();
    if (!dt.isValid())
        return QString();
    if (display && !DisplayFormat().isEmpty())
        return dt.toString(qtFormat(DisplayFormat()));
    // A time of exactly midnight is taken as a plain date and left out of the text.
    if (dt.time() == QTime(0, 0))
        return dt.toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}
