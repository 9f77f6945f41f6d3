// The database's routines: time texts, day names and date texts, with the
// tabular Hijri calendar for Hijri dates.
#include "SqlRoutines.h"

#include <QDate>

namespace sql::routines {

namespace {

// Formats a split time for both public time functions. The hour and minute are not range-checked
// here, and rightLeft matters only when showAm is 1.
QVariant timeText(qint64 hour, qint64 minute, qint64 showAm, qint64 rightLeft)
{
    QString suffix;
    if (showAm == 1) {
        // The suffix is chosen from the 24-hour value, so this must come before the hour is
        // reduced: 13:30 gives "01:30p". A rightLeft other than 0 or 1 gives null.
        if (rightLeft == 0)
            suffix = hour > 11 ? QStringLiteral("p") : QStringLiteral("a");
        else if (rightLeft == 1)
            suffix = hour > 11 ? QStringLiteral("\u0645") : QStringLiteral("\u0635");
        else
            return QVariant();
        // Noon stays 12 and hour 0 stays 00, since only hours above 12 are reduced.
        if (hour > 12)
            hour -= 12;
    }
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0')) + suffix;
}

} // namespace

QVariant minIndexToTimeStr(qint64 value, qint64 showAm, qint64 rightLeft)
{
    // Minute 0 counts as no time, so midnight comes back as an empty text, not as "00:00".
    if (value <= 0)
        return QString();
    return timeText(value / 60, value % 60, showAm, rightLeft);
}

QVariant intToTimeStr(qint64 value, qint64 showAm, qint64 rightLeft)
{
    if (value <= 0)
        return QString();
    const QString text = QString::number(value);
    // The digits are split by position: 930 gives hour 9 and minute 30, 1330 gives 13 and 30.
    const qint64 hour = text.left(text.size() > 3 ? 2 : 1).toLongLong();
    const qint64 minute = text.right(2).toLongLong();
    return timeText(hour, minute, showAm, rightLeft);
}

QString dayName(qint64 dayNo, qint64 rightLeft)
{
    // Both arrays must keep the Saturday-first order of dateDayNo, whose numbers index them less
    // one.
    static const char *const english[] = {"Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    static const char16_t *const arabic[] = {u"\u0627\u0644\u0633\u0628\u062A",
                                             u"\u0627\u0644\u0627\u062D\u062F",
                                             u"\u0627\u0644\u0627\u062B\u0646\u064A\u0646",
                                             u"\u0627\u0644\u062B\u0644\u0627\u062B\u0627\u0621",
                                             u"\u0627\u0644\u0627\u0631\u0628\u0639\u0627\u0621",
                                             u"\u0627\u0644\u062E\u0645\u064A\u0633",
                                             u"\u0627\u0644\u062C\u0645\u0639\u0629"};
    if (dayNo < 1 || dayNo > 7)
        return QString();
    if (rightLeft == 0)
        return QString::fromLatin1(english[dayNo - 1]);
    if (rightLeft == 1)
        return QString::fromUtf16(arabic[dayNo - 1]);
    return QString();
}

qint64 hijriToJulianDay(int year, int month, int day)
{
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return 0;
    // Picks 11 leap years in each 30; year 2 gives 36 % 30 = 6, so it is leap and its month 12 has
    // 30 days.
    const bool leap = (14 + 11 * qint64(year)) % 30 < 11;
    const int length = (month % 2 == 1 || (month == 12 && leap)) ? 30 : 29;
    if (day > length)
        return 0;
    // Days before the month, as 30 and 29 alternate: month 2 gives 304 / 10 = 30, month 3 gives
    // 599 / 10 = 59.
    const qint64 monthStart = (295 * qint64(month - 1) + 9) / 10; // ceil(29.5 * (month - 1))
    // (3 + 11 * year) / 30 counts the leap days of the years before this one. Day 1 of month 1 of
    // year 1 gives 1948440.
    return day + monthStart + (qint64(year) - 1) * 354 + (3 + 11 * qint64(year)) / 30 + 1948439;
}

QVariant dateDayNo(qint64 date, qint64 hijri)
{
    // Splits YYYYMMDD: 20000101 becomes 2000, 1, 1.
    const int y = int(date / 10000), m = int(date / 100 % 100), d = int(date % 100);
    qint64 jd = 0;
    if (hijri == 1) {
        jd = hijriToJulianDay(y, m, d);
    } else {
        const QDate g(y, m, d);
        jd = g.isValid() ? g.toJulianDay() : 0;
    }
    // Zero is the shared mark of a date that does not exist in either calendar.
    if (jd <= 0)
        return QVariant();
    // The shift by 2 makes Saturday 1: 2000-01-01 is Julian day 2451545, and 2451547 % 7 is 0.
    return qlonglong((jd + 2) % 7 + 1);
}

QVariant dateDayName(qint64 date, qint64 hijri, qint64 rightLeft)
{
    const QVariant no = dateDayNo(date, hijri);
    // Null means a bad date; an unknown rightLeft on a good date gives an empty text instead.
    return no.isValid() ? QVariant(dayName(no.toLongLong(), rightLeft)) : QVariant();
}

QString intToDateStr(qint64 date, qint64 rightLeft)
{
    // Padding to eight digits keeps the fixed offsets below valid for small numbers. The date
    // itself is not checked.
    const QString t = QString::number(date).rightJustified(8, QLatin1Char('0'));
    if (rightLeft == 0)
        return t.mid(6, 2) + u'/' + t.mid(4, 2) + u'/' + t.left(4);
    if (rightLeft == 1)
        return t.left(4) + u'/' + t.mid(4, 2) + u'/' + t.mid(6, 2);
    return QString::number(date);
}

} // namespace sql::routines
