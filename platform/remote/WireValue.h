// Typed values as they travel in remote calls and data packets. A value is a
// QVariant following the database layer's convention (invalid = null,
// qlonglong for integers, bool, Currency, double, QString, QByteArray,
// QDateTime) and goes on the wire as a one-key JSON object naming its type:
// {"int": 5}, {"int64": "9007199254740993"}, {"currency": "12.5000"},
// {"bool": true}, {"text": "..."}, {"float": 1.5},
// {"datetime": "2024-03-03T14:05:00"}, {"bytes": "<base64>"}; null is JSON null.
// Int64 and currency travel as text so that no digit is lost in a JSON number.
#pragma once

#include <QJsonValue>

class JsonWriter;
#include <QString>
#include <QVariant>

namespace remote {

enum class ValueType {
    Variant, // any of the types below, as the value itself says
    Integer, // 32-bit signed
    Int64,
    Currency, // exact, four decimals
    Boolean,
    Text,
    Float,
    DateTime,
    Bytes,
    None // no value (a method without result)
};

QString valueTypeName(ValueType type);

// The wire type a value would travel as when nothing else is declared.
ValueType naturalType(const QVariant &value);

// Encodes `value` as `type` (Variant: its natural type). Null stays JSON null.
// The value should already hold that type (see coerceValue).
QJsonValue encodeValue(const QVariant &value, ValueType type = ValueType::Variant);
// The same value written straight into `out`, as the JSON text of
// encodeValue's value.
void writeValue(JsonWriter &out, const QVariant &value, ValueType type = ValueType::Variant);

// Decodes a wire value. Bare JSON strings, booleans and whole numbers are
// accepted too (text, boolean, integer or int64), so that a call can be typed
// by hand. False with *error on anything else.
bool decodeValue(const QJsonValue &json, QVariant *value, QString *error);

// Converts `value` in place to `type` where no information is lost (an integer
// to int64, currency or float; int64 to integer within range; exact text to
// currency is not done). Null passes unchanged. False with *error otherwise.
bool coerceValue(QVariant *value, ValueType type, QString *error);

} // namespace remote
