// Typed values on the wire: every type comes back exactly as it went, hand-typed
// bare values are understood, and malformed values are refused with a reason.
#include "platform/base/Currency.h"
#include "platform/base/JsonWriter.h"
#include "platform/remote/WireValue.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace remote;

namespace {

// Encodes a value, passes it through JSON text and decodes it again. With the default type the
// encoding follows the value's own type. The array is needed because a QJsonDocument holds only an
// array or an object at its top level.
QVariant roundTrip(const QVariant &v, ValueType t = ValueType::Variant)
{
    const QJsonValue j = encodeValue(v, t);
    // Through text too, as on the wire.
    const QJsonDocument doc = QJsonDocument::fromJson(QJsonDocument(QJsonArray{j}).toJson(QJsonDocument::Compact));
    QVariant out;
    QString error;
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and can't be used
    // in a function that returns one. After a failure the caller still gets whatever out holds.
    EXPECT_TRUE(decodeValue(doc.array().at(0), &out, &error)) << error.toStdString();
    return out;
}

} // namespace

TEST(WireValue, EveryTypeRoundTripsExactly)
{
    // The lowest int is written as a subtraction because 2147483648 doesn't fit an int.
    // 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992. The byte array
    // needs its explicit length, or it would end at the leading zero byte.
    const QVariant values[] = {
        QVariant(int(-2147483647 - 1)),
        QVariant(qlonglong(9007199254740993LL)), // not exact as a JSON number
        QVariant::fromValue(*Currency::parse(u"12345678901.2345")),
        QVariant::fromValue(*Currency::parse(u"-922337203685477.5808")),
        QVariant(true),
        QVariant(QStringLiteral("قال \"نعم\" 100% + 'x'")),
        QVariant(QString()), // empty text is not null
        QVariant(0.1),
        QVariant(QDateTime(QDate(2024, 3, 3), QTime(14, 5, 7, 250))),
        QVariant(QByteArray("\0\x01\xff", 3)),
    };
    for (const QVariant &v : values) {
        const QVariant back = roundTrip(v);
        // QVariant equality converts between numeric types, so an int 7 equals a qlonglong 7; only
        // the metatype shows that the type survived too.
        EXPECT_EQ(back.metaType(), v.metaType()) << v.toString().toStdString();
        EXPECT_EQ(back, v) << v.toString().toStdString();
        EXPECT_FALSE(back.isNull() && !v.isNull());
    }
}

TEST(WireValue, NullIsApartFromZeroAndEmptyText)
{
    EXPECT_TRUE(encodeValue(QVariant()).isNull());
    EXPECT_FALSE(encodeValue(QVariant(0)).isNull());
    EXPECT_FALSE(encodeValue(QVariant(QString(""))).isNull());
    EXPECT_FALSE(roundTrip(QVariant(QString(""))).isNull());
    EXPECT_FALSE(roundTrip(QVariant(0)).isNull());
    // A null comes back as an invalid variant, with no type left, which is stricter than isNull().
    EXPECT_FALSE(roundTrip(QVariant()).isValid());
}

TEST(WireValue, CurrencyTravelsAsDecimalText)
{
    const QJsonValue j = encodeValue(QVariant::fromValue(*Currency::parse(u"12345678901.2345")));
    // toString() gives an empty string for a JSON number, so this also fails if the amount is ever
    // sent as a number instead of text.
    EXPECT_EQ(j.toObject().value("currency").toString(), QStringLiteral("12345678901.2345"));
}

TEST(WireValue, BareValuesTypedByHand)
{
    struct Case
    {
        const char *json;
        QVariant expected;
    };
    // A bare whole number becomes an int when it fits and a qlonglong otherwise: 5000000000 is
    // above 2147483647, so it takes the wider type.
    const Case cases[] = {
        {"[5]", QVariant(5)},
        {"[5000000000]", QVariant(qlonglong(5000000000LL))},
        {"[\"abc\"]", QVariant(QStringLiteral("abc"))},
        {"[true]", QVariant(true)},
    };
    for (const Case &c : cases) {
        QVariant v;
        QString error;
        ASSERT_TRUE(decodeValue(QJsonDocument::fromJson(c.json).array().at(0), &v, &error)) << c.json;
        EXPECT_EQ(v, c.expected) << c.json;
        EXPECT_EQ(v.metaType(), c.expected.metaType()) << c.json;
    }
}

TEST(WireValue, MalformedValuesRefused)
{
    // The tag fixes the JSON type and range: 3000000000 exceeds an int, and "7" is text, not a
    // number. Currency takes at most four decimals, and 922337203685477.5808 is one step above the
    // largest amount, although its negative is accepted in the round trip. An object with two tags
    // is refused, as are a bare fraction and a nested array.
    const char *cases[] = {
        "[{\"int\": 1.5}]",
        "[{\"int\": 3000000000}]",
        "[{\"int\": \"7\"}]",
        "[{\"int64\": \"12x\"}]",
        "[{\"currency\": 12.5}]",
        "[{\"currency\": \"1.2.3\"}]",
        // Money only as plain decimal text.
        "[{\"currency\": \"1,5\"}]",
        "[{\"currency\": \"1,234.5\"}]",
        "[{\"currency\": \" 12\"}]",
        "[{\"currency\": \"+12\"}]",
        "[{\"currency\": \"12-\"}]",
        "[{\"currency\": \"1e3\"}]",
        "[{\"currency\": \"0.00001\"}]",
        "[{\"currency\": \".5\"}]",
        "[{\"currency\": \"\u0661\u0662\"}]",
        "[{\"currency\": \"922337203685477.5808\"}]",
        "[{\"bool\": 1}]",
        "[{\"text\": 5}]",
        "[{\"date\": \"x\"}]",
        "[{\"int\": 1, \"text\": \"a\"}]",
        "[1.5]",
        "[[1]]",
        "[{\"datetime\": \"yesterday\"}]",
        "[{\"bytes\": \"@@@\"}]",
    };
    for (const char *c : cases) {
        QVariant v;
        QString error;
        // A new case must itself be valid JSON. Otherwise fromJson gives a null document, at(0) is
        // undefined, and the case no longer exercises the rule it was added for.
        EXPECT_FALSE(decodeValue(QJsonDocument::fromJson(c).array().at(0), &v, &error)) << c;
        EXPECT_FALSE(error.isEmpty()) << c;
    }
}

TEST(WireValue, CoercionWidensButNeverLoses)
{
    struct Case
    {
        QVariant in;
        ValueType to;
        bool ok;
        QVariant expected;
    };
    // Whole numbers convert to a wider type, and back to Integer only if they fit: 7 does,
    // 5000000000 doesn't. Text, booleans and fractions are not reinterpreted as another type, and
    // null stays null whatever the target. The expected value of a refused row is not looked at.
    const Case cases[] = {
        {QVariant(7), ValueType::Int64, true, QVariant(qlonglong(7))},
        {QVariant(7), ValueType::Currency, true, QVariant::fromValue(Currency(7))},
        {QVariant(7), ValueType::Float, true, QVariant(7.0)},
        {QVariant(qlonglong(7)), ValueType::Integer, true, QVariant(7)},
        {QVariant(qlonglong(5000000000LL)), ValueType::Integer, false, {}},
        {QVariant(QStringLiteral("12.5")), ValueType::Currency, false, {}},
        {QVariant(true), ValueType::Integer, false, {}},
        {QVariant(1.5), ValueType::Currency, false, {}},
        {QVariant(), ValueType::Integer, true, QVariant()},
    };
    for (const Case &c : cases) {
        // coerceValue changes its argument in place, so it works on a copy of the const case.
        QVariant v = c.in;
        QString error;
        EXPECT_EQ(coerceValue(&v, c.to, &error), c.ok) << c.in.toString().toStdString();
        if (c.ok) {
            EXPECT_EQ(v, c.expected);
            EXPECT_EQ(v.metaType(), c.expected.metaType());
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// Values written straight as text are the text of the values encoded: the
// same bytes, each type as it is declared and as the value itself says.
TEST(WireValue, WrittenAsTheEncodedValue)
{
    struct Case
    {
        QVariant value;
        ValueType type;
    };
    const QDateTime when(QDate(2024, 3, 3), QTime(14, 5, 7, 250));
    // Several rows declare a type other than the value's own, such as a qlonglong 12 as Currency
    // or an int 7 as None, where both paths must choose the same form. The long text mixes quotes,
    // a newline, a control character and a character outside the 16-bit range, so their escaping
    // has to agree as well.
    const Case cases[] = {
        {QVariant(), ValueType::Text},
        {QVariant(QString()), ValueType::Text},
        {QVariant(QStringLiteral("قال \"نعم\"\n\x01 😀 {\"a\":[1]}")), ValueType::Text},
        {QVariant(QStringLiteral("x")), ValueType::Variant},
        {QVariant(int(-2147483647 - 1)), ValueType::Integer},
        {QVariant(qlonglong(42)), ValueType::Integer},
        {QVariant(qlonglong(9007199254740993LL)), ValueType::Int64},
        {QVariant(qlonglong(-9223372036854775807LL - 1)), ValueType::Variant},
        {QVariant::fromValue(*Currency::parse(u"-922337203685477.5808")), ValueType::Currency},
        {QVariant::fromValue(*Currency::parse(u"12.5")), ValueType::Variant},
        {QVariant(qlonglong(12)), ValueType::Currency},
        {QVariant(true), ValueType::Boolean},
        {QVariant(false), ValueType::Variant},
        {QVariant(0.1), ValueType::Float},
        {QVariant(1e300), ValueType::Variant},
        {QVariant(-3.0), ValueType::Float},
        {QVariant(when), ValueType::DateTime},
        {QVariant(when), ValueType::Variant},
        {QVariant(QByteArray("\0\x01\xff", 3)), ValueType::Bytes},
        {QVariant(QByteArray()), ValueType::Variant},
        {QVariant(7), ValueType::None},
    };
    for (const Case &c : cases) {
        QByteArray written;
        JsonWriter w(&written);
        // The array matches the one around the encoded value below, so the brackets are equal on
        // both sides and any difference comes from the value.
        w.beginArray();
        writeValue(w, c.value, c.type);
        w.endArray();
        const QByteArray encoded =
            QJsonDocument(QJsonArray{encodeValue(c.value, c.type)}).toJson(QJsonDocument::Compact);
        // This compares the two paths with each other, not with a fixed text, so a change of
        // format has to be made in both writeValue and encodeValue.
        EXPECT_EQ(written, encoded) << c.value.toString().toStdString() << " as "
                                    << valueTypeName(c.type).toStdString();
    }
}
