// The JSON form of the money requests and answers. Each structure lists its
// fields once, in a function `fields(io, value)` that a Writer, a TextWriter
// and a Reader walk: the writer puts every field into an object, the text
// writer writes them as JSON text in the order they are listed (the answers
// the server sends, with no object made between), the reader takes the
// fields it finds (a missing one keeps its default) and notes the first one
// of the wrong kind. Money travels as exact decimal text ("146.5"), never as
// a JSON number.
#pragma once

#include "domain/finance/MoneyRefusal.h"
#include "platform/base/Currency.h"
#include "platform/base/JsonTree.h"
#include "platform/base/JsonWriter.h"
#include "platform/base/PlainDecimal.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

namespace finance::json {

class Writer
{
public:
    QJsonObject object;

    void operator()(const char *key, const int &v) { object.insert(QLatin1String(key), v); }
    void operator()(const char *key, const qint64 &v) { object.insert(QLatin1String(key), double(v)); }
    void operator()(const char *key, const bool &v) { object.insert(QLatin1String(key), v); }
    void operator()(const char *key, const QString &v) { object.insert(QLatin1String(key), v); }
    void operator()(const char *key, const Currency &v) { object.insert(QLatin1String(key), v.toPlainString()); }
    void operator()(const char *key, const MoneyRefusal &v) { object.insert(QLatin1String(key), MoneyRefusalName(v)); }
    void operator()(const char *key, const std::optional<Currency> &v)
    {
        if (v)
            (*this)(key, *v);
    }
    void operator()(const char *key, const QVector<int> &v)
    {
        QJsonArray a;
        for (int i : v)
            a.append(i);
        object.insert(QLatin1String(key), a);
    }
    // An enumeration travelling as one of its names.
    template <typename E>
    void choice(const char *key, const E &v, std::initializer_list<std::pair<const char *, E>> names)
    {
        for (const auto &[name, value] : names)
            if (value == v)
                object.insert(QLatin1String(key), QLatin1String(name));
    }
    template <typename T>
    void nested(const char *key, const T &v)
    {
        object.insert(QLatin1String(key), write(v));
    }
    template <typename T>
    void nested(const char *key, const std::optional<T> &v)
    {
        if (v)
            nested(key, *v);
    }
    template <typename T>
    void list(const char *key, const QVector<T> &v)
    {
        QJsonArray a;
        for (const T &item : v)
            a.append(write(item));
        object.insert(QLatin1String(key), a);
    }

    template <typename T>
    static QJsonObject write(const T &value)
    {
        Writer w;
        T copy = value; // `fields` takes its value by reference for both directions
        fields(w, copy);
        return w.object;
    }
};

// The same members as Writer makes, written as text member by member.
class TextWriter
{
public:
    explicit TextWriter(JsonWriter &out) : m_out(out) {}

    void operator()(const char *key, const int &v)
    {
        name(key);
        m_out.integer(v);
    }
    void operator()(const char *key, const qint64 &v)
    {
        name(key);
        m_out.number(double(v)); // as Writer holds it
    }
    void operator()(const char *key, const bool &v)
    {
        name(key);
        m_out.boolean(v);
    }
    void operator()(const char *key, const QString &v)
    {
        name(key);
        m_out.string(QStringView(v));
    }
    void operator()(const char *key, const Currency &v)
    {
        name(key);
        m_out.currency(v);
    }
    void operator()(const char *key, const MoneyRefusal &v)
    {
        name(key);
        m_out.string(QStringView(MoneyRefusalName(v)));
    }
    void operator()(const char *key, const std::optional<Currency> &v)
    {
        if (v)
            (*this)(key, *v);
    }
    void operator()(const char *key, const QVector<int> &v)
    {
        name(key);
        m_out.beginArray();
        for (int i : v)
            m_out.integer(i);
        m_out.endArray();
    }
    template <typename E>
    void choice(const char *key, const E &v, std::initializer_list<std::pair<const char *, E>> names)
    {
        for (const auto &[text, value] : names)
            if (value == v) {
                name(key);
                m_out.string(QLatin1StringView(text));
                return;
            }
    }
    template <typename T>
    void nested(const char *key, const T &v)
    {
        name(key);
        write(m_out, v);
    }
    template <typename T>
    void nested(const char *key, const std::optional<T> &v)
    {
        if (v)
            nested(key, *v);
    }
    template <typename T>
    void list(const char *key, const QVector<T> &v)
    {
        name(key);
        m_out.beginArray();
        for (const T &item : v)
            write(m_out, item);
        m_out.endArray();
    }

    // The text of `value` with `requestId`, when not empty, as its first
    // member (the request id of a save, docs/protocol.md).
    template <typename T>
    static QByteArray text(const T &value, QStringView requestId = {})
    {
        QByteArray text;
        text.reserve(512);
        JsonWriter out(&text);
        out.beginObject();
        if (!requestId.isEmpty()) {
            out.key(QLatin1StringView("requestId"));
            out.string(requestId);
        }
        members(out, value);
        out.endObject();
        return text;
    }

    template <typename T>
    static void write(JsonWriter &out, const T &value)
    {
        out.beginObject();
        members(out, value);
        out.endObject();
    }

private:
    // `fields` takes its value by reference for both directions; writing only reads it.
    template <typename T>
    static void members(JsonWriter &out, const T &value)
    {
        TextWriter w(out);
        fields(w, const_cast<T &>(value));
    }
    void name(const char *key) { m_out.key(QLatin1StringView(key)); }

    JsonWriter &m_out;
};

// How a reader reaches the values of a document's object.
struct DocumentAccess
{
    using Object = QJsonObject;
    using Value = QJsonValue;

    static Value member(const Object &o, const char *key) { return o.value(QLatin1String(key)); }
    static bool has(const Object &o, const char *key) { return o.contains(QLatin1String(key)); }
    static QJsonValue::Type type(const Value &v) { return v.type(); }
    static double toDouble(const Value &v) { return v.toDouble(); }
    static bool toBool(const Value &v) { return v.toBool(); }
    static QString toString(const Value &v) { return v.toString(); }
    static Object toObject(const Value &v) { return v.toObject(); }
    template <typename F>
    static void forEachItem(const Value &v, F &&f)
    {
        for (const QJsonValue &item : v.toArray())
            if (!f(item))
                return;
    }
};

// How a reader reaches the values of an object of a JsonTree.
struct TreeAccess
{
    struct Object
    {
        const JsonTree *tree;
        int node;
    };
    using Value = Object; // node -1: no such member

    static Value member(const Object &o, const char *key)
    {
        return {o.tree, o.tree->member(o.node, QLatin1StringView(key))};
    }
    static bool has(const Object &o, const char *key) { return member(o, key).node >= 0; }
    static QJsonValue::Type type(const Value &v)
    {
        if (v.node < 0)
            return QJsonValue::Undefined;
        switch (v.tree->kind(v.node)) {
        case JsonTree::Kind::Null:
            return QJsonValue::Null;
        case JsonTree::Kind::False:
        case JsonTree::Kind::True:
            return QJsonValue::Bool;
        case JsonTree::Kind::Number:
            return QJsonValue::Double;
        case JsonTree::Kind::String:
            return QJsonValue::String;
        case JsonTree::Kind::Array:
            return QJsonValue::Array;
        case JsonTree::Kind::Object:
            return QJsonValue::Object;
        }
        return QJsonValue::Undefined;
    }
    static double toDouble(const Value &v) { return v.tree->number(v.node); }
    static bool toBool(const Value &v) { return v.tree->kind(v.node) == JsonTree::Kind::True; }
    static QString toString(const Value &v) { return v.tree->text(v.node); }
    static Object toObject(const Value &v) { return v; }
    template <typename F>
    static void forEachItem(const Value &v, F &&f)
    {
        for (int at = v.tree->first(v.node); at >= 0; at = v.tree->next(at))
            if (!f(Value{v.tree, at}))
                return;
    }
};

// Reads the fields of an object that `Access` reaches (a document's, or a
// JsonTree's, which the server reads requests with).
template <typename Access>
class BasicReader
{
public:
    using Object = typename Access::Object;
    using Value = typename Access::Value;

    // Why a text that is no plain decimal amount is refused ("1,5", " 2",
    // "+3", "1e3", "0.00001"): the request is then refused as BadRequest.
    static constexpr const char *AmountFormReason = "is not an amount written as plain decimal text (\"-1234.5\")";
    // Whether `error` names an amount of the wrong form, and nothing else.
    static bool IsAmountFormError(const QString &error) { return error.endsWith(QLatin1String(AmountFormReason)); }

    // `path` prefixes the names of the fields in the error ("lines[0].").
    explicit BasicReader(Object object, QString path = {}) : m_object(std::move(object)), m_path(std::move(path)) {}

    QString error; // the first field of the wrong kind, named

    void operator()(const char *key, int &v)
    {
        if (const auto n = whole(key, -2147483648.0, 2147483647.0))
            v = int(*n);
    }
    void operator()(const char *key, qint64 &v)
    {
        // Whole numbers a JSON number carries exactly.
        if (const auto n = whole(key, -9007199254740992.0, 9007199254740992.0))
            v = *n;
    }
    void operator()(const char *key, bool &v)
    {
        if (const auto j = take(key, QJsonValue::Bool, "is not true or false"))
            v = Access::toBool(*j);
    }
    void operator()(const char *key, QString &v)
    {
        if (const auto j = take(key, QJsonValue::String, "is not a text"))
            v = Access::toString(*j);
    }
    void operator()(const char *key, Currency &v)
    {
        if (const auto j = take(key, QJsonValue::String, "is not an amount written as decimal text")) {
            const std::optional<Currency> c = ParsePlainDecimal(Access::toString(*j));
            if (c)
                v = *c;
            else
                bad(key, AmountFormReason);
        }
    }
    void operator()(const char *key, MoneyRefusal &v)
    {
        if (const auto j = take(key, QJsonValue::String, "is not a text"))
            v = MoneyRefusalFromName(Access::toString(*j));
    }
    void operator()(const char *key, std::optional<Currency> &v)
    {
        if (!Access::has(m_object, key))
            return;
        Currency c;
        (*this)(key, c);
        v = c;
    }
    void operator()(const char *key, QVector<int> &v)
    {
        if (const auto j = take(key, QJsonValue::Array, "is not a list")) {
            v.clear();
            Access::forEachItem(*j, [&](const Value &item) {
                const std::optional<qint64> n = wholeOf(item, -2147483648.0, 2147483647.0);
                if (!n) {
                    bad(key, "holds an item that is not a whole number");
                    return false;
                }
                v.append(int(*n));
                return true;
            });
        }
    }
    template <typename E>
    void choice(const char *key, E &v, std::initializer_list<std::pair<const char *, E>> names)
    {
        if (const auto j = take(key, QJsonValue::String, "is not a text")) {
            const QString text = Access::toString(*j);
            for (const auto &[name, value] : names)
                if (text == QLatin1String(name)) {
                    v = value;
                    return;
                }
            bad(key, "is not one of the names it takes");
        }
    }
    template <typename T>
    void nested(const char *key, T &v)
    {
        if (const auto j = take(key, QJsonValue::Object, "is not an object"))
            readInto(Access::toObject(*j), v, QLatin1String(key) + QLatin1Char('.'));
    }
    template <typename T>
    void nested(const char *key, std::optional<T> &v)
    {
        if (const auto j = take(key, QJsonValue::Object, "is not an object")) {
            T item;
            readInto(Access::toObject(*j), item, QLatin1String(key) + QLatin1Char('.'));
            v = item;
        }
    }
    template <typename T>
    void list(const char *key, QVector<T> &v)
    {
        if (const auto j = take(key, QJsonValue::Array, "is not a list")) {
            v.clear();
            qsizetype i = 0;
            Access::forEachItem(*j, [&](const Value &itemValue) {
                const QString item = QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i++);
                if (Access::type(itemValue) != QJsonValue::Object) {
                    bad(item, "is not an object");
                    return false;
                }
                T value;
                readInto(Access::toObject(itemValue), value, item + QLatin1Char('.'));
                v.append(value);
                return true;
            });
        }
    }

    // Notes `reason` for the field `key` unless a field was named already.
    void bad(const QString &key, const char *reason)
    {
        if (error.isEmpty())
            error = QStringLiteral("The field \"%1%2\" %3").arg(m_path, key, QLatin1String(reason));
    }
    void bad(const char *key, const char *reason) { bad(QString::fromLatin1(key), reason); }

    // Reads `object` into `value`; false and *error when a field is wrong.
    template <typename T>
    static bool read(const Object &object, T *value, QString *errorText)
    {
        BasicReader r(object);
        fields(r, *value);
        if (!r.error.isEmpty() && errorText)
            *errorText = r.error;
        return r.error.isEmpty();
    }

    // A JSON number that is a whole number from `low` to `high`.
    static std::optional<qint64> wholeOf(const Value &j, double low, double high)
    {
        if (Access::type(j) != QJsonValue::Double)
            return std::nullopt;
        const double d = Access::toDouble(j);
        if (d != std::trunc(d) || d < low || d > high)
            return std::nullopt;
        return qint64(d);
    }

private:
    std::optional<Value> take(const char *key, QJsonValue::Type type, const char *reason)
    {
        const Value j = Access::member(m_object, key);
        const QJsonValue::Type has = Access::type(j);
        if (has == QJsonValue::Undefined || has == QJsonValue::Null)
            return std::nullopt;
        if (has != type) {
            bad(key, reason);
            return std::nullopt;
        }
        return j;
    }
    std::optional<qint64> whole(const char *key, double low, double high)
    {
        const auto j = take(key, QJsonValue::Double, "is not a whole number");
        if (!j)
            return std::nullopt;
        const double d = Access::toDouble(*j);
        if (d != std::trunc(d)) {
            bad(key, "is not a whole number");
            return std::nullopt;
        }
        const std::optional<qint64> n = wholeOf(*j, low, high);
        if (!n)
            bad(key, "is beyond the numbers it holds");
        return n;
    }
    template <typename T>
    void readInto(const Object &object, T &value, const QString &prefix)
    {
        BasicReader inner(object, m_path + prefix);
        fields(inner, value);
        if (error.isEmpty())
            error = inner.error;
    }

    Object m_object;
    QString m_path;
};

using Reader = BasicReader<DocumentAccess>;
using TreeReader = BasicReader<TreeAccess>;

} // namespace finance::json

// Defines the four JSON functions of a structure whose fields `fields(io, v)`
// lists, in the namespace it is written in: toJson(const Type &),
// toJsonText(const Type &, requestId) (the same members as UTF-8 text, in
// the order they are listed, after the request id when one is given), fromJson(object, Type *, error), which answers false and the
// first wrong field in *error, and fromJson(tree, node, Type *, error), the
// same of an object of a JsonTree.
#define HALVORAN_JSON_FORM(Type)                                                                                       \
    QJsonObject toJson(const Type &value)                                                                              \
    {                                                                                                                  \
        return ::finance::json::Writer::write(value);                                                                  \
    }                                                                                                                  \
    QByteArray toJsonText(const Type &value, QStringView requestId)                                                    \
    {                                                                                                                  \
        return ::finance::json::TextWriter::text(value, requestId);                                                    \
    }                                                                                                                  \
    bool fromJson(const QJsonObject &object, Type *value, QString *error)                                              \
    {                                                                                                                  \
        return ::finance::json::Reader::read(object, value, error);                                                    \
    }                                                                                                                  \
    bool fromJson(const JsonTree &tree, int object, Type *value, QString *error)                                       \
    {                                                                                                                  \
        return ::finance::json::TreeReader::read({&tree, object}, value, error);                                       \
    }
