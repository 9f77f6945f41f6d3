// Binding QVariant parameters and reading result cells by declared kind.
#include "SqlValues.h"
#include "SqlRowSink.h"

#include "platform/base/Currency.h"
#include "platform/base/WallClock.h"

#include <QDateTime>
#include <sqlite3.h>
#include <cmath>

namespace sql {

QString dateTimeText(const QDateTime &dt)
{
    return wallClockText(dt, u' ');
}

namespace {

// The defaults matter: blank text is read as 1900-01-01 at midnight, and a date without a time
// keeps the zeros.
struct DateParts
{
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0, msec = 0;
};

// Takes exactly `count` ASCII digits, with no sign or blank, and leaves *value alone on failure. A
// position past the end simply fails, so callers need not test the length first.
bool digitsAt(QStringView s, qsizetype at, int count, int *value)
{
    if (at + count > s.size())
        return false;
    int v = 0;
    for (int k = 0; k < count; ++k) {
        const char16_t c = s[at + k].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *value = v;
    return true;
}

// Reads yyyyMMdd or yyyy-M-d (also with slashes), then optionally hh:mm, seconds and a fraction.
// It checks the form only: month 13 passes here and is refused by valid().
bool readWritten(QStringView s, DateParts *p)
{
    s = s.trimmed();
    *p = DateParts();
    if (s.isEmpty())
        return true;
    qsizetype at = 0;
    if (!digitsAt(s, 0, 4, &p->year))
        return false;
    if (s.size() > 4 && (s[4] == u'-' || s[4] == u'/')) {
        // Month and day of one or two digits between the separators.
        const QChar sep = s[4];
        // The width is two when the second character is a digit, else one; the result is the
        // position behind the part, or -1. In 2024-3-07 the month is read at 5 with width 1 and
        // the day at 7 with width 2, ending at 9.
        auto part = [&](qsizetype from, int *value) {
            const int width = from + 1 < s.size() && s[from + 1].isDigit() ? 2 : 1;
            return digitsAt(s, from, width, value) ? from + width : qsizetype(-1);
        };
        // The second separator must equal the first, so 2024-03/07 is refused.
        at = part(5, &p->month);
        if (at < 0 || at >= s.size() || s[at] != sep)
            return false;
        at = part(at + 1, &p->day);
        if (at < 0)
            return false;
    } else {
        // Without separators month and day need two digits each, as nothing else marks where they
        // end: 20240307 has its month at 4 and its day at 6.
        if (!digitsAt(s, 4, 2, &p->month) || !digitsAt(s, 6, 2, &p->day))
            return false;
        at = 8;
    }
    if (at < s.size()) {
        if (s[at] != u' ' && s[at] != u'T')
            return false;
        // Blanks may stand before a T but not after it. The text was trimmed, so a separator here
        // means that a time has to follow.
        while (at < s.size() && s[at] == u' ')
            ++at;
        if (at < s.size() && s[at] == u'T')
            ++at;
        // Hour and minute take two digits each and belong together: an hour alone is refused.
        if (!digitsAt(s, at, 2, &p->hour) || at + 2 >= s.size() || s[at + 2] != u':'
            || !digitsAt(s, at + 3, 2, &p->minute))
            return false;
        at += 5;
        if (at < s.size()) {
            if (s[at] != u':' || !digitsAt(s, at + 1, 2, &p->second))
                return false;
            at += 3;
        }
        if (at < s.size()) {
            // One to three digits of fraction are scaled to milliseconds: .5 is read as 5 and
            // multiplied twice to 500, .25 once to 250.
            const qsizetype digits = s.size() - at - 1;
            if (s[at] != u'.' || digits < 1 || digits > 3 || !digitsAt(s, at + 1, int(digits), &p->msec))
                return false;
            for (qsizetype k = digits; k < 3; ++k)
                p->msec *= 10;
            at = s.size();
        }
    }
    // Anything left over, such as a word after a date and time, makes the whole text unreadable.
    return at == s.size();
}

// Milliseconds need no test, since readWritten takes at most three digits for them. QDate checks
// the day against the month and leap years.
bool valid(const DateParts &p)
{
    return p.year >= 1 && QDate::isValid(p.year, p.month, p.day) && p.hour < 24 && p.minute < 60 && p.second < 60;
}

} // namespace

// Compares exactly, so the type name has to come in upper case. Any type other than these two
// keeps milliseconds.
DatePrecision datePrecisionOf(const QString &t)
{
    if (t == QLatin1String("DATE"))
        return DatePrecision::Days;
    if (t == QLatin1String("SMALLDATETIME"))
        return DatePrecision::Minutes;
    return DatePrecision::Milliseconds;
}

// Turns a written date into the one text form kept in the file, cut or rounded to the column's
// precision. An empty result means the text is no date or lies outside the accepted years.
QString keptDateTime(QStringView text, DatePrecision precision)
{
    DateParts p;
    if (!readWritten(text, &p) || !valid(p))
        return {};
    if (precision == DatePrecision::Days) {
        p.hour = p.minute = p.second = p.msec = 0;
    } else if (precision == DatePrecision::Minutes) {
        // The limit is in milliseconds: 10:15:29.998 goes down to 10:15 and 10:15:29.999 up to
        // 10:16.
        const bool up = p.second * 1000 + p.msec >= 29999;
        p.second = p.msec = 0;
        if (up) {
            // Adding through QDateTime carries the minute over hours, days and years: 2024-12-31
            // 23:59:30 becomes 2025-01-01 00:00. UTC keeps daylight saving changes out of the sum.
            const QDateTime next =
                QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute), Qt::UTC).addSecs(60);
            p = {next.date().year(),
                 next.date().month(),
                 next.date().day(),
                 next.time().hour(),
                 next.time().minute(),
                 0,
                 0};
        }
    }
    // 1753 is the first year of T-SQL's DATETIME; only a column with day precision takes earlier
    // ones. The test sees the date after rounding.
    if (p.year < 1753 && precision != DatePrecision::Days)
        return {};
    return wallClockText(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec), u' ');
}

// Tries the kept form first and the written forms only when that fails. Unlike keptDateTime it
// neither rounds nor limits the year; the result is an invalid QDateTime when nothing fits.
QDateTime parseDateTime(QStringView text)
{
    const QDateTime kept = parseWallClockText(text);
    if (kept.isValid())
        return kept;
    DateParts p;
    if (!readWritten(text, &p) || !valid(p))
        return {};
    return wallClockDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

// `index` counts from 1, as SQLite's parameters do. False means that SQLite refused the value or
// that it has no text form to bind.
bool bindValue(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    // The kinds the server's own statements bind most, read in place.
    const QMetaType type = v.metaType();
    // The null test is needed because a QVariant can be of type int and still be null; such a
    // value goes on to the NULL binding below.
    if (type == QMetaType::fromType<int>() && !v.isNull())
        return sqlite3_bind_int64(stmt, index, *static_cast<const int *>(v.constData())) == SQLITE_OK;
    if (type == QMetaType::fromType<qlonglong>() && !v.isNull())
        return sqlite3_bind_int64(stmt, index, *static_cast<const qlonglong *>(v.constData())) == SQLITE_OK;
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    // Currency is a registered type without a case in the switch, so it is handled before it. A
    // whole amount is bound as an integer (12.00 as 12), others as a double (12.5); numericMoney
    // reads both back.
    if (type == QMetaType::fromType<Currency>()) {
        const Currency c = v.value<Currency>();
        if (c.fraction() == 0)
            return sqlite3_bind_int64(stmt, index, c.units()) == SQLITE_OK;
        return sqlite3_bind_double(stmt, index, c.toDouble()) == SQLITE_OK;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(stmt, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because `b` is gone when
        // this block ends.
        return sqlite3_bind_blob64(stmt, index, b.constData(), b.size(), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QDateTime:
        // The length -1 reads up to the terminating zero that utf16() provides. The string is a
        // temporary, so SQLite has to copy it here too.
        return sqlite3_bind_text16(stmt, index, dateTimeText(v.toDateTime()).utf16(), -1, SQLITE_TRANSIENT)
               == SQLITE_OK;
    case QMetaType::QDate:
        return sqlite3_bind_text16(stmt, index, v.toDate().toString(Qt::ISODate).utf16(), -1, SQLITE_TRANSIENT)
               == SQLITE_OK;
    default:
        break;
    }
    // Types without a case above are bound as text if they can be converted; others are refused
    // rather than stored as an empty string.
    if (!v.canConvert<QString>())
        return false;
    const QString s = v.toString();
    // The length is in bytes, two per UTF-16 unit: "abc" gives 6.
    return sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT) == SQLITE_OK;
}

namespace {

QString textOf(sqlite3_stmt *stmt, int column)
{
    // The text is fetched before its length: the fetch may convert the cell to UTF-8, and the byte
    // count must be that of the converted form.
    const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, column));
}

// Currency holds four decimals, so only scales 0 to 3 change anything: 1.2345 at scale 2 becomes
// 1.23. Any other scale leaves the amount as it is.
Currency keptToScale(Currency c, int scale)
{
    return scale >= 0 && scale < 4 ? c.rounded(scale) : c;
}

// A money cell held as a number (INTEGER or REAL storage).
Currency numericMoney(sqlite3_stmt *stmt, int column, int type, int scale)
{
    return keptToScale(type == SQLITE_INTEGER ? Currency::fromUnits(sqlite3_column_int64(stmt, column))
                                              : Currency::fromDouble(sqlite3_column_double(stmt, column)),
                       scale);
}

QVariant moneyOf(sqlite3_stmt *stmt, int column, int type, int scale)
{
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return QVariant::fromValue(numericMoney(stmt, column, type, scale));
    // Text that does not parse as an amount is returned as text, so the reader still sees what the
    // cell holds.
    const auto parsed = Currency::parse(textOf(stmt, column));
    if (!parsed)
        return textOf(stmt, column);
    return QVariant::fromValue(keptToScale(*parsed, scale));
}

int moneyScale(ValueKind kind, int scale)
{
    // MONEY has a fixed scale of four whatever the column says, which makes keptToScale leave it
    // unrounded.
    return kind == ValueKind::Money ? 4 : scale;
}

// Takes the value as SQLite stores it, without regard to the declared type. NULL has no case and
// would come out as text, so callers must deal with it first.
QVariant byStorage(sqlite3_stmt *stmt, int column, int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    default:
        return textOf(stmt, column);
    }
}

} // namespace

// Picks one type for a column without a declared type and converts its cells in place, so that all
// non-null cells agree with the returned name.
QString settleUntypedColumn(QVector<QVector<QVariant>> &rows, int column)
{
    bool integers = false, doubles = false, texts = false, binary = false;
    for (const auto &row : rows) {
        switch (row[column].metaType().id()) {
        case QMetaType::LongLong:
            integers = true;
            break;
        case QMetaType::Double:
            doubles = true;
            break;
        case QMetaType::QByteArray:
            binary = true;
            break;
        // NULL cells say nothing about the type; a column of nothing else, or without rows, ends
        // as VARCHAR.
        case QMetaType::UnknownType:
            break;
        default:
            texts = true;
            break;
        }
    }
    if (binary && !integers && !doubles && !texts)
        return QStringLiteral("VARBINARY");
    if (!texts && !binary && (integers || doubles)) {
        // Integers are widened when doubles occur beside them: 1 and 2.5 become 1.0 and 2.5, and
        // the column is FLOAT.
        if (doubles && integers)
            for (auto &row : rows)
                if (row[column].metaType().id() == QMetaType::LongLong)
                    row[column] = double(row[column].toLongLong());
        return doubles ? QStringLiteral("FLOAT") : QStringLiteral("INT");
    }
    // Mixed kinds meet in text: 5 beside "abc" becomes "5". A column already all text skips the
    // loop.
    if (integers || doubles || binary)
        for (auto &row : rows)
            if (row[column].isValid() && row[column].metaType().id() != QMetaType::QString)
                row[column] = row[column].toString();
    return QStringLiteral("VARCHAR");
}

QVariant readValue(sqlite3_stmt *stmt, int column, ValueKind kind, int scale)
{
    // Read before any other access to the cell, because fetching it as text or blob can convert it
    // and make its type unreliable afterwards.
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_NULL)
        return QVariant();
    // SQLite lets a cell hold another kind of value than its column declares. Where a conversion
    // would turn such a value into a misleading zero, the cases below hand it over as stored.
    switch (kind) {
    case ValueKind::Integer:
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            return byStorage(stmt, column, type);
        // Apart, not through one expression: that would make every integer a
        // double first and lose those past 2^53.
        if (type == SQLITE_FLOAT)
            return qlonglong(std::trunc(sqlite3_column_double(stmt, column)));
        return qlonglong(sqlite3_column_int64(stmt, column));
    case ValueKind::Bit:
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            return byStorage(stmt, column, type);
        // Compared as a double so that a fraction counts as set: 0.5 gives true, while an integer
        // read would cut it to 0.
        return sqlite3_column_double(stmt, column) != 0;
    case ValueKind::Money:
    case ValueKind::Decimal:
        if (type == SQLITE_BLOB)
            return byStorage(stmt, column, type);
        return moneyOf(stmt, column, type, moneyScale(kind, scale));
    case ValueKind::Float:
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            return byStorage(stmt, column, type);
        return sqlite3_column_double(stmt, column);
    case ValueKind::Text:
        return textOf(stmt, column);
    case ValueKind::DateTime: {
        if (type != SQLITE_TEXT)
            return byStorage(stmt, column, type);
        // The kept form straight from the bytes; rows written before values
        // were kept in one form are read by the forms a write accepts.
        const QByteArrayView bytes(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                   sqlite3_column_bytes(stmt, column));
        // Parsing the bytes spares building a QString for each cell in the usual case.
        if (const QDateTime kept = parseWallClockText(bytes); kept.isValid())
            return kept;
        const QString text = textOf(stmt, column);
        const QDateTime dt = parseDateTime(text);
        // Text that is no date in any accepted form is passed on unchanged instead of becoming
        // NULL.
        return dt.isValid() ? QVariant(dt) : QVariant(text);
    }
    case ValueKind::Binary:
        if (type == SQLITE_BLOB)
            return byStorage(stmt, column, type);
        // Text is returned as its UTF-8 bytes and a number as the bytes of its digits: a stored 12
        // gives the two characters 1 and 2.
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    case ValueKind::Unknown:
        break;
    }
    return byStorage(stmt, column, type);
}

SqlRow::Storage SqlRow::storage(int i) const
{
    return cell(i).storage();
}

qint64 SqlRow::integer(int i) const
{
    return cell(i).integer();
}

double SqlRow::real(int i) const
{
    return cell(i).real();
}

QByteArrayView SqlRow::utf8(int i) const
{
    return cell(i).utf8();
}

bool SqlRow::currency(int i, Currency *out) const
{
    return cell(i).currency(out);
}

QVariant SqlRow::value(int i) const
{
    // Applies the conversion for the column's kind, whereas the accessors above give SQLite's
    // value directly.
    return readValue(m_stmt, i, m_kinds[i], m_scales[i]);
}

// The statement's value of the cell, read without the connection's lock:
// the row's reader is the only one using the statement while it stands on
// the row, as for every statement of a connection.
SqlRow::Cell SqlRow::cell(int i) const
{
    return Cell(sqlite3_column_value(m_stmt, i), m_kinds[i], m_scales[i]);
}

SqlRow::Storage SqlRow::Cell::storage() const
{
    // The cast carries SQLite's type code over unchanged, so the Storage enumerators have to keep
    // the same numbers.
    return Storage(sqlite3_value_type(m_value));
}

qint64 SqlRow::Cell::integer() const
{
    // SQLite converts without complaint, and text that is no number reads as 0; storage() tells
    // the difference.
    return sqlite3_value_int64(m_value);
}

double SqlRow::Cell::real() const
{
    return sqlite3_value_double(m_value);
}

QByteArrayView SqlRow::Cell::utf8() const
{
    // Text before length, as in textOf. The view points into SQLite's memory and holds only while
    // the statement stays on this row and the value is not converted; NULL gives an empty view.
    const char *p = reinterpret_cast<const char *>(sqlite3_value_text(m_value));
    return p ? QByteArrayView(p, sqlite3_value_bytes(m_value)) : QByteArrayView();
}

bool SqlRow::Cell::currency(Currency *out) const
{
    const int type = sqlite3_value_type(m_value);
    // Only numeric storage is taken. For NULL, for an amount kept as text or for another kind of
    // column the result is false and *out is untouched; value() still reads those cells.
    if ((m_kind != ValueKind::Money && m_kind != ValueKind::Decimal)
        || (type != SQLITE_INTEGER && type != SQLITE_FLOAT))
        return false;
    *out = keptToScale(type == SQLITE_INTEGER ? Currency::fromUnits(sqlite3_value_int64(m_value))
                                              : Currency::fromDouble(sqlite3_value_double(m_value)),
                       moneyScale(m_kind, m_scale));
    return true;
}

} // namespace sql
