// Binding QVariant parameters and reading result cells by declared kind.
#include "SqlValues.h"

#include "platform/base/Currency.h"

#include <QDateTime>
#include <sqlite3.h>
#include <cmath>

namespace sql {

QString dateTimeText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QDateTime parseDateTime(const QString &text)
{
    static const char *const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                                          "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"};
    for (const char *f : formats) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

bool bindValue(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        const Currency c = v.value<Currency>();
        if (c.fraction() == 0)
            return sqlite3_bind_int64(stmt, index, c.units()) == SQLITE_OK;
        return sqlite3_bind_double(stmt, index, c.toDouble()) == SQLITE_OK;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0) == SQLITE_OK;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return sqlite3_bind_int64(stmt, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double: case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(stmt, index, b.constData(), b.size(), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QDateTime:
        return sqlite3_bind_text16(stmt, index, dateTimeText(v.toDateTime()).utf16(), -1, SQLITE_TRANSIENT) == SQLITE_OK;
    case QMetaType::QDate:
        return sqlite3_bind_text16(stmt, index, v.toDate().toString(Qt::ISODate).utf16(), -1, SQLITE_TRANSIENT) == SQLITE_OK;
    default:
        break;
    }
    if (!v.canConvert<QString>())
        return false;
    const QString s = v.toString();
    return sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT) == SQLITE_OK;
}

namespace {

QString textOf(sqlite3_stmt *stmt, int column)
{
    const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, column));
}

QVariant moneyOf(sqlite3_stmt *stmt, int column, int type, int scale)
{
    Currency c;
    if (type == SQLITE_INTEGER) {
        c = Currency::fromUnits(sqlite3_column_int64(stmt, column));
    } else if (type == SQLITE_FLOAT) {
        c = Currency::fromDouble(sqlite3_column_double(stmt, column));
    } else {
        const auto parsed = Currency::parse(textOf(stmt, column));
        if (!parsed)
            return textOf(stmt, column);
        c = *parsed;
    }
    if (scale >= 0 && scale < 4)
        c = c.rounded(scale);
    return QVariant::fromValue(c);
}

QVariant byStorage(sqlite3_stmt *stmt, int column, int type)
{
    switch (type) {
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)), sqlite3_column_bytes(stmt, column));
    default: return textOf(stmt, column);
    }
}

} // namespace

QVariant readValue(sqlite3_stmt *stmt, int column, ValueKind kind, int scale)
{
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_NULL)
        return QVariant();
    switch (kind) {
    case ValueKind::Integer:
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            return byStorage(stmt, column, type);
        return qlonglong(type == SQLITE_FLOAT ? std::trunc(sqlite3_column_double(stmt, column))
                                              : sqlite3_column_int64(stmt, column));
    case ValueKind::Bit:
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            return byStorage(stmt, column, type);
        return sqlite3_column_double(stmt, column) != 0;
    case ValueKind::Money:
    case ValueKind::Decimal:
        if (type == SQLITE_BLOB)
            return byStorage(stmt, column, type);
        return moneyOf(stmt, column, type, kind == ValueKind::Money ? 4 : scale);
    case ValueKind::Float:
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            return byStorage(stmt, column, type);
        return sqlite3_column_double(stmt, column);
    case ValueKind::Text:
        return textOf(stmt, column);
    case ValueKind::DateTime: {
        if (type != SQLITE_TEXT)
            return byStorage(stmt, column, type);
        const QString text = textOf(stmt, column);
        const QDateTime dt = parseDateTime(text);
        return dt.isValid() ? QVariant(dt) : QVariant(text);
    }
    case ValueKind::Binary:
        if (type == SQLITE_BLOB)
            return byStorage(stmt, column, type);
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
    case ValueKind::Unknown:
        break;
    }
    return byStorage(stmt, column, type);
}

} // namespace sql
