// A JSON text written straight into a byte array, member by member, with no
// document in between: what the server's answers are written with. The text
// is the one Qt's QJsonDocument writes in its compact form for the same
// values in the same order (the same escapes, UTF-8, whole numbers of a
// double up to 2^53 without a point), so that a reader cannot tell the two
// apart. Money is never a number here: a Currency is written as its plain
// decimal text ("-12.5"), exact to its last decimal.
//
// The writer puts the commas and colons; the caller keeps the nesting right
// (a key before each member of an object, an end for each begin), which it
// asserts in a debug build.
#pragma once

#include "platform/base/Currency.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QStringView>

class JsonWriter
{
public:
    // Appends to *out, which must outlive the writer.
    explicit JsonWriter(QByteArray *out) : m_out(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // The name of the next member of the current object.
    void key(QLatin1StringView name);
    void key(QStringView name);
    // A name already in UTF-8 (escaped here as any other text).
    void utf8Key(QByteArrayView name);

    void string(QStringView text);
    void string(QLatin1StringView text);
    // Text already in UTF-8 (escaped here as any other text).
    void utf8(QByteArrayView text);
    void integer(qint64 n);
    // As QJsonDocument writes a double: whole values up to 2^53 without a
    // point, the shortest text that reads back otherwise, null for what is
    // no finite number.
    void number(double d);
    void boolean(bool b);
    void null();
    // The amount's plain decimal text, a JSON string.
    void currency(const Currency &c);
    // Any JSON value, objects' members in their (sorted) order.
    void value(const QJsonValue &v);
    // A JSON value already written (not checked).
    void raw(QByteArrayView json);

    // The text `text` takes as a JSON string, quotes included, appended to *out.
    static void appendString(QByteArray *out, QStringView text);
    static void appendUtf8String(QByteArray *out, QByteArrayView text);

private:
    void item(); // the comma before a value or a key where one is due
    void open(char c);
    void close(char c);

    QByteArray *m_out;
    bool m_comma = false; // an item was written at this level
    int m_depth = 0;
};
