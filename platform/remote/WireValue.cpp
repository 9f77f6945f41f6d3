/*
 * Converts between QVariant values and their wire form in both directions, keeping no state
 * between calls. On the way out, encodeValue builds a JSON value and writeValue streams the same
 * text; both ask naturalType when no concrete type is declared. On the way in, decodeValue
 * branches on the JSON type and hands objects to decodeTyped, which goes by the key. Fitting a
 * value to a declared type is a separate step, coerceValue, to be run before encoding: the
 * encoders check nothing, so the text "abc" encoded as Integer would quietly travel as 0.
 */
#include "WireValue.h"

#include "platform/base/Currency.h"
#include "platform/base/JsonWriter.h"
#include "platform/base/PlainDecimal.h"

#include <QDateTime>
#include <QJsonObject>
#include <limits>

namespace remote {

namespace {

// Up to this size a double holds each whole number exactly; above it neighbours merge, and
// 9007199254740993 would arrive as 9007199254740992. Numbers beyond it are refused where int64 or
// bare numbers are read, as they may already be rounded.
constexpr double MaxExactDouble = 9007199254740992.0; // 2^53

QJsonValue typed(const char *key, QJsonValue v)
{
    QJsonObject o;
    o.insert(QLatin1String(key), v);
    return o;
}

// Returns false so that a caller can report and leave in one statement. With a null `error` the
// text is dropped and the result still tells of the failure.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Currency is no built-in type of QMetaType, so it has no constant for a case label and is
// compared by its meta type.
bool isCurrency(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>();
}

// Bool is not in the list, so coerceValue refuses true for an int64, a currency or a float instead
// of turning it into 1.
bool isIntegral(const QVariant &v)
{
    switch (v.metaType().id()) {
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
        return true;
    default:
        return false;
    }
}

// Picks the narrower type that fits: 5 becomes an int, 3000000000 a qlonglong. The caller must
// have checked that `d` is whole and within MaxExactDouble, or the casts would drop digits.
QVariant wholeNumber(double d)
{
    if (d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
        return QVariant(int(d));
    return QVariant(qlonglong(d));
}

// Reads `v` strictly as its key says: {"text": 5} fails, and so does a null inside the object,
// since null is accepted only bare. `*value` is written only once the checks have passed.
bool decodeTyped(const QString &key, const QJsonValue &v, QVariant *value, QString *error)
{
    if (key == QLatin1String("int")) {
        const double d = v.toDouble(0.5);
        if (!v.isDouble() || d != double(qint64(d)) || d < std::numeric_limits<int>::min()
            || d > std::numeric_limits<int>::max())
            return fail(error, QStringLiteral("Bad integer value"));
        *value = int(d);
        return true;
    }
    if (key == QLatin1String("int64")) {
        bool ok = false;
        qlonglong n = 0;
        // Text covers the full 64-bit range. A JSON number is taken too, but only when whole and
        // no larger than MaxExactDouble; for other JSON types `ok` stays false.
        if (v.isString())
            n = v.toString().toLongLong(&ok);
        else if (v.isDouble() && std::abs(v.toDouble()) <= MaxExactDouble
                 && v.toDouble() == double(qint64(v.toDouble()))) {
            n = qlonglong(v.toDouble());
            ok = true;
        }
        if (!ok)
            return fail(error, QStringLiteral("Bad int64 value"));
        *value = n;
        return true;
    }
    if (key == QLatin1String("currency")) {
        std::optional<Currency> c;
        // A JSON number leaves `c` empty and fails, even a whole one: currency is accepted as text
        // alone, so it never passes through a double.
        if (v.isString())
            c = ParsePlainDecimal(v.toString());
        if (!c)
            return fail(error, QStringLiteral("Bad currency value (plain decimal text expected, as \"-1234.5\")"));
        *value = QVariant::fromValue(*c);
        return true;
    }
    if (key == QLatin1String("bool")) {
        if (!v.isBool())
            return fail(error, QStringLiteral("Bad boolean value"));
        *value = v.toBool();
        return true;
    }
    if (key == QLatin1String("text")) {
        if (!v.isString())
            return fail(error, QStringLiteral("Bad text value"));
        *value = v.toString();
        return true;
    }
    if (key == QLatin1String("float")) {
        if (!v.isDouble())
            return fail(error, QStringLiteral("Bad float value"));
        *value = v.toDouble();
        return true;
    }
    if (key == QLatin1String("datetime")) {
        const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (!v.isString() || !dt.isValid())
            return fail(error, QStringLiteral("Bad date-time value"));
        *value = dt;
        return true;
    }
    if (key == QLatin1String("bytes")) {
        if (!v.isString())
            return fail(error, QStringLiteral("Bad bytes value"));
        // Without the abort option Qt skips characters that are not base64 and returns whatever
        // the rest decodes to, so damaged data would pass as different bytes.
        auto r = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            return fail(error, QStringLiteral("Bad bytes value"));
        *value = r.decoded;
        return true;
    }
    // Keys are compared with their case, so "Int" ends here as well.
    return fail(error, QStringLiteral("Unknown value type \"%1\"").arg(key));
}

} // namespace

// The names equal the keys that encodeValue, writeValue and decodeTyped use, and coerceValue puts
// them into its messages; a renamed type has to change in all of these places.
QString valueTypeName(ValueType type)
{
    switch (type) {
    case ValueType::Variant:
        return QStringLiteral("variant");
    case ValueType::Integer:
        return QStringLiteral("int");
    case ValueType::Int64:
        return QStringLiteral("int64");
    case ValueType::Currency:
        return QStringLiteral("currency");
    case ValueType::Boolean:
        return QStringLiteral("bool");
    case ValueType::Text:
        return QStringLiteral("text");
    case ValueType::Float:
        return QStringLiteral("float");
    case ValueType::DateTime:
        return QStringLiteral("datetime");
    case ValueType::Bytes:
        return QStringLiteral("bytes");
    case ValueType::None:
        return QStringLiteral("none");
    }
    return QString();
}

ValueType naturalType(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return ValueType::None;
    // Has to come before the switch, whose default would declare a Currency to be text.
    if (isCurrency(value))
        return ValueType::Currency;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return ValueType::Boolean;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ValueType::Integer;
    // An unsigned int reaches 4294967295, which a 32-bit signed integer cannot hold, so it travels
    // as int64 while the shorter types fit into int.
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return ValueType::Int64;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueType::Float;
    case QMetaType::QDateTime:
    // A plain date has no wire type of its own; the encoders' toDateTime turns it into the start
    // of that day.
    case QMetaType::QDate:
        return ValueType::DateTime;
    case QMetaType::QByteArray:
        return ValueType::Bytes;
    default:
        return ValueType::Text;
    }
}

QJsonValue encodeValue(const QVariant &value, ValueType type)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    // None counts as undeclared here. Nulls have already left, so naturalType gives a concrete
    // type and the default branch below is reached for Text alone.
    if (type == ValueType::Variant || type == ValueType::None)
        type = naturalType(value);
    switch (type) {
    case ValueType::Integer:
        return typed("int", value.toInt());
    case ValueType::Int64:
        return typed("int64", QString::number(value.toLongLong()));
    case ValueType::Currency: {
        // An integer declared as currency counts whole units: 12 travels as "12.0000".
        const Currency c = isCurrency(value) ? value.value<Currency>() : Currency::fromUnits(value.toLongLong());
        return typed("currency", c.toString(4));
    }
    case ValueType::Boolean:
        return typed("bool", value.toBool());
    case ValueType::Float:
        return typed("float", value.toDouble());
    case ValueType::DateTime:
        return typed("datetime", value.toDateTime().toString(Qt::ISODateWithMs));
    case ValueType::Bytes:
        return typed("bytes", QString::fromLatin1(value.toByteArray().toBase64()));
    default:
        return typed("text", value.toString());
    }
}

// Repeats encodeValue branch by branch without building a QJsonValue. A type added or changed in
// one of the two must be changed in the other, or the same value would travel in two forms.
void writeValue(JsonWriter &out, const QVariant &value, ValueType type)
{
    // Null is written bare, so this has to return before beginObject opens the typed object.
    if (!value.isValid() || value.isNull()) {
        out.null();
        return;
    }
    if (type == ValueType::Variant || type == ValueType::None)
        type = naturalType(value);
    out.beginObject();
    switch (type) {
    case ValueType::Integer:
        out.key(QLatin1StringView("int"));
        out.integer(value.toInt());
        break;
    case ValueType::Int64:
        out.key(QLatin1StringView("int64"));
        // The view points into a temporary QByteArray that lives until the end of this statement;
        // kept in a variable of its own, the view would dangle.
        out.string(QLatin1StringView(QByteArray::number(value.toLongLong())));
        break;
    case ValueType::Currency: {
        const Currency c = isCurrency(value) ? value.value<Currency>() : Currency::fromUnits(value.toLongLong());
        out.key(QLatin1StringView("currency"));
        out.string(QStringView(c.toString(4)));
        break;
    }
    case ValueType::Boolean:
        out.key(QLatin1StringView("bool"));
        out.boolean(value.toBool());
        break;
    case ValueType::Float:
        out.key(QLatin1StringView("float"));
        out.number(value.toDouble());
        break;
    case ValueType::DateTime:
        out.key(QLatin1StringView("datetime"));
        out.string(QStringView(value.toDateTime().toString(Qt::ISODateWithMs)));
        break;
    case ValueType::Bytes:
        out.key(QLatin1StringView("bytes"));
        out.string(QLatin1StringView(value.toByteArray().toBase64()));
        break;
    default:
        out.key(QLatin1StringView("text"));
        // A value that really holds a QString is read in place, without the copy toString would
        // return. The type test is what makes the cast valid.
        if (value.typeId() == QMetaType::QString)
            out.string(QStringView(*static_cast<const QString *>(value.constData())));
        else
            out.string(QStringView(value.toString()));
        break;
    }
    out.endObject();
}

bool decodeValue(const QJsonValue &json, QVariant *value, QString *error)
{
    switch (json.type()) {
    case QJsonValue::Null:
        *value = QVariant();
        return true;
    case QJsonValue::String:
        *value = json.toString();
        return true;
    case QJsonValue::Bool:
        *value = json.toBool();
        return true;
    case QJsonValue::Double: {
        const double d = json.toDouble();
        // 1.5 is refused because a bare number stands for an integer. A bare 2.0 passes and
        // becomes the int 2; a float has to be sent with its key.
        if (std::abs(d) > MaxExactDouble || d != double(qint64(d)))
            return fail(error, QStringLiteral("Bare numbers must be whole; use {\"float\": n}"));
        *value = wholeNumber(d);
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject o = json.toObject();
        // With two keys the type would be ambiguous, and an empty object has no first entry for
        // the next line to read.
        if (o.size() != 1)
            return fail(error, QStringLiteral("A typed value has exactly one key"));
        return decodeTyped(o.begin().key(), o.begin().value(), value, error);
    }
    // Arrays and undefined values, such as a member looked up but absent, end here.
    default:
        return fail(error, QStringLiteral("Unsupported value"));
    }
}

bool coerceValue(QVariant *value, ValueType type, QString *error)
{
    if (!value->isValid() || value->isNull() || type == ValueType::Variant)
        return true;
    // Wire types are compared, not C++ types: a short where Integer is wanted already matches and
    // stays a short.
    const ValueType have = naturalType(*value);
    if (have == type)
        return true;
    const auto mismatch = [&] {
        return fail(error, QStringLiteral("%1 expected, %2 given").arg(valueTypeName(type), valueTypeName(have)));
    };
    switch (type) {
    case ValueType::Integer:
        // Only the range decides: an int64 of 7 becomes an int, while 3000000000 is a mismatch and
        // is not cut to 32 bits.
        if (have == ValueType::Int64 && value->toLongLong() >= std::numeric_limits<int>::min()
            && value->toLongLong() <= std::numeric_limits<int>::max()) {
            *value = value->toInt();
            return true;
        }
        return mismatch();
    case ValueType::Int64:
        if (isIntegral(*value)) {
            *value = value->toLongLong();
            return true;
        }
        return mismatch();
    case ValueType::Currency:
        if (isIntegral(*value)) {
            const qlonglong n = value->toLongLong();
            // Scaling multiplies by Currency::Scale, so the limit is divided by it first; testing
            // the product afterwards would be too late, as it could already have overflowed.
            if (std::abs(n) > std::numeric_limits<int64_t>::max() / Currency::Scale)
                return fail(error, QStringLiteral("Currency value out of range"));
            *value = QVariant::fromValue(Currency::fromUnits(n));
            return true;
        }
        return mismatch();
    case ValueType::Float:
        if (isIntegral(*value)) {
            *value = value->toDouble();
            return true;
        }
        return mismatch();
    // No other type is converted into, so a non-null value where None is declared fails too.
    default:
        return mismatch();
    }
}

} // namespace remote
