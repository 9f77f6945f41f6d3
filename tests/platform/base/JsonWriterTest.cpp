/*
 * Holds JsonWriter against QJsonDocument: a value is written through the writer, the same value is
 * put in a document, and the compact bytes must be equal. inArray() wraps a single write in an
 * array, compact() gives the expected bytes, and parsedArray() reads the output back to show that
 * it is valid JSON with the value intact. Money is the exception: it goes out as text and is read
 * back with ParsePlainDecimal. Calls must nest as the JSON does, with key() before the value of
 * each member.
 */
#include "platform/base/JsonWriter.h"
#include "platform/base/PlainDecimal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// A document holds an object or an array at its top, so a bare value has to be wrapped by the
// caller: toArray() of a number or a text is an empty array and would give [].
QByteArray compact(const QJsonValue &v)
{
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
}

// What `write` makes as the one item of an array.
QByteArray inArray(const std::function<void(JsonWriter &)> &write)
{
    // The writer appends through a pointer to this buffer, so the buffer is declared first and
    // outlives it.
    QByteArray out;
    JsonWriter w(&out);
    w.beginArray();
    write(w);
    w.endArray();
    return out;
}

// After a failed parse the array is empty and at(0) gives an undefined value, so the caller's own
// check fails as well instead of crashing.
QJsonArray parsedArray(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << ": " << text.toStdString();
    EXPECT_TRUE(d.isArray()) << text.toStdString();
    return d.array();
}

struct TextCase
{
    const char *name;
    QString text;
    // Half a pair has no UTF-8 form, so such a text cannot come back unchanged. For these cases
    // the bytes are compared with the document's and the other checks are left out.
    bool wellFormed = true; // no half of a surrogate pair alone
};

QString everyAsciiCharacter()
{
    QString s;
    // Starts at 0, so the text holds a zero character, and a writer that took it for the end of
    // the text would be caught.
    for (char16_t c = 0; c < 0x80; ++c)
        s.append(QChar(c));
    return s;
}

std::vector<TextCase> textCases()
{
    return {
        {"empty", QString()},
        {"every ASCII character, controls included", everyAsciiCharacter()},
        {"Arabic", QString::fromUtf8("قال \"نعم\" 50% + 1، مريض رقم ١٢٣")},
        {"outside the basic plane", QString::fromUtf8("😀 𝄞 𠀋")},
        {"two and three bytes beside one", QString::fromUtf8("é\u0800\uffff\u2028\u2029\ufeffx")},
        {"a high half of a pair alone", QString(QChar(0xd83d)) + QLatin1String("x"), false},
        {"a low half alone at the end", QLatin1String("x") + QChar(0xde00), false},
        {"halves in the wrong order", QString(QChar(0xde00)) + QChar(0xd83d), false},
        {"an inner JSON text", QStringLiteral("{\"a\":\"b\\\\c\",\"n\":[1,2]}\n")},
    };
}

TEST(JsonWriter, WritesTextAsTheDocumentDoes)
{
    for (const TextCase &c : textCases()) {
        // The view points into c.text, which lives through the call.
        const QByteArray written = inArray([&](JsonWriter &w) { w.string(QStringView(c.text)); });
        EXPECT_EQ(written, compact(QJsonArray{c.text})) << c.name;
        if (c.wellFormed) {
            EXPECT_EQ(parsedArray(written).at(0).toString(), c.text) << c.name;
            // The same text given as UTF-8.
            EXPECT_EQ(inArray([&](JsonWriter &w) { w.utf8(c.text.toUtf8()); }), written) << c.name;
        }
        // As the name of a member.
        QByteArray keyed;
        // Names take the same escapes as values but go through key(), so they are checked on their
        // own.
        JsonWriter k(&keyed);
        k.beginObject();
        k.key(QStringView(c.text));
        k.integer(1);
        k.endObject();
        EXPECT_EQ(keyed, compact(QJsonObject{{c.text, 1}})) << c.name;
    }
}

TEST(JsonWriter, EscapesEveryControlCharacter)
{
    for (char16_t c = 0; c < 0x20; ++c) {
        const QByteArray written = inArray([&](JsonWriter &w) { w.string(QStringView(QString(QChar(c)))); });
        // Cuts the opening [" and the closing "]. For a line feed the output has 6 bytes, and the
        // 2 left are the backslash and n.
        const QByteArray body = written.mid(2, written.size() - 4);
        EXPECT_TRUE(body.startsWith('\\')) << int(c) << ": " << written.toStdString();
        EXPECT_EQ(parsedArray(written).at(0).toString(), QString(QChar(c))) << int(c);
        // The view takes its length from the byte array, so the zero character counts as one
        // character. The temporary array lives until string() returns.
        const QByteArray latin = inArray([&](JsonWriter &w) { w.string(QLatin1StringView(QByteArray(1, char(c)))); });
        EXPECT_EQ(latin, written) << int(c);
    }
}

TEST(JsonWriter, WritesLatin1TextAsUtf8)
{
    // The byte e9 is é in Latin-1 and must become the two bytes c3 a9. The quotes and the
    // backslash check that escaping works on this path too.
    const QByteArray latin("caf\xe9 \"x\"\\");
    const QByteArray written = inArray([&](JsonWriter &w) { w.string(QLatin1StringView(latin)); });
    EXPECT_EQ(written, compact(QJsonArray{QString::fromLatin1(latin)}));
}

TEST(JsonWriter, WritesNumbersAsTheDocumentDoes)
{
    // Many of these lie where the written form may change: around 2^53 (9007199254740992), past
    // which doubles skip whole numbers, around 2^63 and 2^64, and at the smallest and largest
    // double.
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -12.0,
                              0.1,
                              -2.5,
                              1.0 / 3.0,
                              123456789012345.0,
                              9007199254740991.0,
                              9007199254740992.0,
                              -9007199254740992.0,
                              9007199254740994.0,
                              1e15,
                              1e16,
                              1.5e16,
                              123456789012345678.0,
                              0.0001,
                              12345678901234567890.0,
                              9223372036854775808.0,
                              18446744073709549568.0,
                              18446744073709551616.0,
                              1e20,
                              1e21,
                              1e-7,
                              5e-324,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::nan("")};
    for (const double d : doubles) {
        const QByteArray written = inArray([&](JsonWriter &w) { w.number(d); });
        EXPECT_EQ(written, compact(QJsonArray{d})) << d;
        // JSON has no infinity or NaN and the document writes null for them, which would read back
        // as 0. The comparison of bytes above still covers them.
        if (std::isfinite(d)) {
            EXPECT_EQ(parsedArray(written).at(0).toDouble(), d) << d;
        }
    }
    // 9007199254740993 is 2^53 + 1, which no double can hold, so an integer that passed through a
    // double on its way would come out changed.
    const qint64 integers[] = {0,
                               1,
                               -1,
                               2147483647,
                               -2147483648LL,
                               9007199254740993LL,
                               std::numeric_limits<qint64>::max(),
                               std::numeric_limits<qint64>::min()};
    for (const qint64 n : integers) {
        const QByteArray written = inArray([&](JsonWriter &w) { w.integer(n); });
        EXPECT_EQ(written, compact(QJsonArray{n})) << n;
        // Fixes the plain digits without the document, so the two could not both be wrong in the
        // same way unnoticed.
        EXPECT_EQ(written, '[' + QByteArray::number(n) + ']') << n;
    }
}

TEST(JsonWriter, WritesMoneyAsExactText)
{
    // Covers one to four decimals, whole amounts, trailing zeros and both ends of the range. The
    // lowest value has no positive counterpart in 64 bits, so its sign cannot simply be turned.
    const qint64 raws[] = {0,
                           1,
                           -1,
                           5,
                           10,
                           1230,
                           125000,
                           -1465000,
                           10000,
                           -10000,
                           123456789,
                           100000000,
                           99990000,
                           -99999999,
                           std::numeric_limits<qint64>::max(),
                           std::numeric_limits<qint64>::min() + 1,
                           std::numeric_limits<qint64>::min()};
    for (const qint64 raw : raws) {
        const Currency c = Currency::fromRaw(raw);
        const QByteArray written = inArray([&](JsonWriter &w) { w.currency(c); });
        const QJsonValue back = parsedArray(written).at(0);
        ASSERT_TRUE(back.isString()) << raw << ": money is no JSON number";
        // Reads with the strict wire reader, so this fails if the writer ever adds grouping, a
        // plus sign or a bare point.
        const std::optional<Currency> read = ParsePlainDecimal(back.toString());
        ASSERT_TRUE(read.has_value()) << written.toStdString();
        EXPECT_EQ(read->raw(), raw) << written.toStdString();
        EXPECT_EQ(back.toString(), c.toPlainString()) << raw;
    }
    // -1465000 ten-thousandths are -146.5: the trailing zeros are dropped and the amount stands in
    // quotes.
    EXPECT_EQ(inArray([](JsonWriter &w) { w.currency(Currency::fromRaw(-1465000)); }), QByteArray("[\"-146.5\"]"));
}

// Each document written member by member and the same value held in a
// document; keys come in the order a document keeps them (sorted).
TEST(JsonWriter, NestsAsTheDocumentDoes)
{
    QByteArray written;
    JsonWriter w(&written);
    w.beginObject();
    w.key(QLatin1StringView("a"));
    w.beginArray();
    w.endArray();
    w.key(QLatin1StringView("b"));
    w.beginObject();
    w.endObject();
    w.key(QLatin1StringView("c"));
    w.beginArray();
    w.beginArray();
    w.integer(1);
    w.beginObject();
    w.key(QLatin1StringView("x"));
    w.null();
    w.key(QLatin1StringView("y"));
    w.boolean(false);
    w.endObject();
    w.endArray();
    w.boolean(true);
    w.string(QLatin1StringView("s"));
    w.endArray();
    w.key(QLatin1StringView("d"));
    // The bytes are already JSON and stand as the member's value. They have to be compact with
    // sorted names here, or the comparison with the document would fail.
    w.raw("{\"pre\":[1,\"written\"]}");
    w.key(QLatin1StringView("e"));
    w.number(0.25);
    w.endObject();
    const QJsonObject same{
        {"a", QJsonArray()},
        {"b", QJsonObject()},
        {"c", QJsonArray{QJsonArray{1, QJsonObject{{"x", QJsonValue::Null}, {"y", false}}}, true, "s"}},
        {"d", QJsonObject{{"pre", QJsonArray{1, "written"}}}},
        {"e", 0.25},
    };
    // Bytes first, for commas and order, then the parsed value, which shows that the structure
    // itself is the same.
    EXPECT_EQ(written, compact(same));
    EXPECT_EQ(QJsonDocument::fromJson(written).object(), same);
}

TEST(JsonWriter, WritesAnyValueAsTheDocumentDoes)
{
    const char *documents[] = {
        "[]",
        "{}",
        "[null,true,false,0,-0,1.5,1e300,-7,9007199254740993,12345678901234567890]",
        "{\"z\":1,\"a\":{\"m\":[{\"k\":\"v\"},[]],\"b\":\"\\u0001\\\"\"},\"\":null}",
        "[\"قال\",\"\\ud83d\\ude00\",{\"عربي\":[1,[2,[3,[4]]]]}]",
    };
    for (const char *text : documents) {
        QJsonParseError error;
        const QJsonDocument d = QJsonDocument::fromJson(text, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << text;
        // value() takes a QJsonValue, so the document's top is turned into one, whichever of the
        // two kinds it is.
        const QJsonValue v = d.isObject() ? QJsonValue(d.object()) : QJsonValue(d.array());
        QByteArray written;
        JsonWriter(&written).value(v);
        EXPECT_EQ(written, compact(v)) << text;
    }
    // A value that is a member's or an item's, beside others.
    const QByteArray written = inArray([](JsonWriter &w) {
        w.value(QJsonValue(7));
        w.value(QJsonValue(QStringLiteral("x")));
        w.value(QJsonValue());
        // An undefined value is written as null. Leaving it out would shift the items of the array
        // or leave a stray comma.
        w.value(QJsonValue(QJsonValue::Undefined));
    });
    EXPECT_EQ(written, QByteArray("[7,\"x\",null,null]"));
}

} // namespace
