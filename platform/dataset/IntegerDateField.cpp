/*
 * Keeps a date as a single integer and converts it to and from typed text and QDateTime. parseText
 * checks and packs the three parts, textOfValue unpacks them, and the field's own methods add the
 * handling of Null. The year alone decides the calendar, since the two accepted ranges do not
 * overlap. The Hijri rules come from two callbacks shared by all fields of this class, and both
 * may be empty.
 */
#include "IntegerDateField.h"

#include "ClientDataSet.h"
#include "ControlErrorBox.h"
#include "DatabaseError.h"

#include <limits>

namespace {

std::function<QDate(int, int, int)> &hijriConverter()
{
    static std::function<QDate(int, int, int)> convert;
    return convert;
}

std::function<bool(int, int, int)> &hijriDayCheck()
{
    static std::function<bool(int, int, int)> check;
    return check;
}

bool isDateSeparator(QChar c)
{
    return IntegerDateField::isSeparator(c);
}

[[noreturn]] void invalidDate()
{
    raiseDatabaseError(QStringLiteral("Invalid date value."), QStringLiteral("قيمة التاريخ غير صحيحة."));
}

int toNumber(const QString &piece)
{
    bool ok = false;
    const int n = piece.toInt(&ok);
    if (!ok)
        raiseDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(piece),
                           QStringLiteral("'%1' ليست قيمة عددية صحيحة").arg(piece));
    return n;
}

} // namespace

IntegerDateField::IntegerDateField(const QString &name)
    : IntegerField(name, FieldType::IntegerDate, StorageKind::Int32, std::numeric_limits<int32_t>::min(),
                   std::numeric_limits<int32_t>::max())
{
    SetAlignment(TextAlignment::LeftJustify);
}

// The order is day, month, year: "5/3/2024" gives 2024 * 10000 + 3 * 100 + 5 = 20240305. With the
// year in the highest digits, dates of one calendar sort correctly as plain integers.
int IntegerDateField::parseText(const QString &text)
{
    QStringList pieces;
    QString run;
    for (QChar c : text) {
        if (isDateSeparator(c)) {
            // Empty runs are dropped, so doubled, leading or trailing separators do no harm:
            // "5//3-2024" still has three pieces.
            if (!run.isEmpty())
                pieces << run;
            run.clear();
        } else {
            run += c;
        }
    }
    if (!run.isEmpty())
        pieces << run;
    if (pieces.size() != 3)
        invalidDate();
    const int day = toNumber(pieces[0]);
    const int month = toNumber(pieces[1]);
    const int year = toNumber(pieces[2]);
    const bool hijri = year >= 1300 && year <= 1500;
    const bool gregorian = year >= 1900 && year <= 2100;
    // Years between the two ranges, such as 1700, are refused, as are two-digit years.
    if (day < 1 || day > 31 || month < 1 || month > 12 || !(hijri || gregorian))
        invalidDate();
    // Day 31 is refused even when no day check is installed; the check, when present, decides
    // whether a day such as the 30th exists in that month.
    if (hijri && (day > 30 || (hijriDayCheck() && !hijriDayCheck()(year, month, day))))
        raiseDatabaseError(QStringLiteral("Invalid Hijri date."), QStringLiteral("قيمة التاريخ الهجري غير صحيحة."));
    if (gregorian && !QDate::isValid(year, month, day))
        invalidDate();
    return year * 10000 + month * 100 + day;
}

// Undoes the packing: 20240305 % 100 is 5, 20240305 / 100 % 100 is 3 and 20240305 / 10000 is 2024,
// giving "05/03/2024". It does not check the value.
QString IntegerDateField::textOfValue(int value)
{
    return QStringLiteral("%1/%2/%3")
        .arg(value % 100, 2, 10, QChar(u'0'))
        .arg(value / 100 % 100, 2, 10, QChar(u'0'))
        .arg(value / 10000, 4, 10, QChar(u'0'));
}

bool IntegerDateField::isSeparator(QChar c)
{
    return c == u'-' || c == u'.' || c == u'/' || c == u':' || c == u'\\';
}

void IntegerDateField::setHijriDayCheck(std::function<bool(int, int, int)> isRealDay)
{
    hijriDayCheck() = std::move(isRealDay);
}

void IntegerDateField::setHijriToGregorian(std::function<QDate(int, int, int)> convert)
{
    hijriConverter() = std::move(convert);
}

QString IntegerDateField::stringRule() const
{
    return IsNull() ? QString() : textOfValue(AsInteger());
}

QString IntegerDateField::textOf(bool) const
{
    return stringRule();
}

// Parsing comes before the assignment, so a text that raises leaves the field's value as it was.
void IntegerDateField::SetAsString(const QString &text)
{
    if (text.isEmpty())
        Clear();
    else
        SetAsInteger(parseText(text));
}

void IntegerDateField::setTextRule(const QString &text)
{
    if (text.isEmpty()) {
        ControlErrorBox::show(QStringLiteral("Incorrect number."), QStringLiteral("الرقم غير صحيح."));
        Clear();
        return;
    }
    SetAsString(text);
}

// A Hijri value such as 14450901 goes to the converter as 1445, 9, 1. Parts that form no real
// date, as with the value 0, give an invalid QDateTime and raise nothing. The time is midnight.
QDateTime IntegerDateField::AsDateTime() const
{
    if (IsNull())
        return QDateTime();
    const int v = AsInteger();
    const int year = v / 10000, month = v / 100 % 100, day = v % 100;
    QDate date;
    if (year >= 1300 && year <= 1500) {
        if (hijriConverter())
            date = hijriConverter()(year, month, day);
    } else {
        date = QDate(year, month, day);
    }
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

// Packs the date as QDate gives it, without turning it into a Hijri one, and drops the time of
// day.
void IntegerDateField::SetAsDateTime(const QDateTime &value)
{
    if (!value.isValid()) {
        Clear();
        return;
    }
    const QDate d = value.date();
    SetAsInteger(d.year() * 10000 + d.month() * 100 + d.day());
}

bool IntegerDateField::IsValidChar(QChar c) const
{
    return isDateSeparator(c) || (c >= u'0' && c <= u'9');
}
