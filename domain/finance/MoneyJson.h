// The JSON form of the money requests and answers. Each structure lists its
// fields once, in a function `fields(io, value)` that both a Writer and a
// Reader walk: the writer puts every field into an object, the reader takes
// the fields it finds (a missing one keeps its default) and notes the first
// one of the wrong kind. Money travels as exact decimal text ("146.5"),
// never as a JSON number.
#pragma once

#include "domain/finance/MoneyRefusal.h"
#include "platform/base/Currency.h"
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

class Reader
{
public:
    // Why a text that is no plain decimal amount is refused ("1,5", " 2",
    // "+3", "1e3", "0.00001"): the request is then refused as BadRequest.
    static constexpr const char *AmountFormReason = "is not an amount written as plain decimal text (\"-1234.5\")";
    // Whether `error` names an amount of the wrong form, and nothing else.
    static bool IsAmountFormError(const QString &error) { return error.endsWith(QLatin1String(AmountFormReason)); }

    // `path` prefixes the names of the fields in the error ("lines[0].").
    explicit Reader(const QJsonObject &object, QString path = {}) : m_object(object), m_path(std::move(path)) {}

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
            v = j->toBool();
    }
    void operator()(const char *key, QString &v)
    {
        if (const auto j = take(key, QJsonValue::String, "is not a text"))
            v = j->toString();
    }
    void operator()(const char *key, Currency &v)
    {
        if (const auto j = take(key, QJsonValue::String, "is not an amount written as decimal text")) {
            const std::optional<Currency> c = ParsePlainDecimal(j->toString());
            if (c)
                v = *c;
            else
                bad(key, AmountFormReason);
        }
    }
    void operator()(const char *key, MoneyRefusal &v)
    {
        if (const auto j = take(key, QJsonValue::String, "is not a text"))
            v = MoneyRefusalFromName(j->toString());
    }
    void operator()(const char *key, std::optional<Currency> &v)
    {
        if (!m_object.contains(QLatin1String(key)))
            return;
        Currency c;
        (*this)(key, c);
        v = c;
    }
    void operator()(const char *key, QVector<int> &v)
    {
        if (const auto j = take(key, QJsonValue::Array, "is not a list")) {
            v.clear();
            for (const QJsonValue &item : j->toArray()) {
                const std::optional<qint64> n = wholeOf(item, -2147483648.0, 2147483647.0);
                if (!n) {
                    bad(key, "holds an item that is not a whole number");
                    return;
                }
                v.append(int(*n));
            }
        }
    }
    template <typename E>
    void choice(const char *key, E &v, std::initializer_list<std::pair<const char *, E>> names)
    {
        if (const auto j = take(key, QJsonValue::String, "is not a text")) {
            for (const auto &[name, value] : names)
                if (j->toString() == QLatin1String(name)) {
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
            readInto(j->toObject(), v, QLatin1String(key) + QLatin1Char('.'));
    }
    template <typename T>
    void nested(const char *key, std::optional<T> &v)
    {
        if (const auto j = take(key, QJsonValue::Object, "is not an object")) {
            T item;
            readInto(j->toObject(), item, QLatin1String(key) + QLatin1Char('.'));
            v = item;
        }
    }
    template <typename T>
    void list(const char *key, QVector<T> &v)
    {
        if (const auto j = take(key, QJsonValue::Array, "is not a list")) {
            v.clear();
            const QJsonArray items = j->toArray();
            for (qsizetype i = 0; i < items.size(); ++i) {
                const QString item = QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i);
                if (!items.at(i).isObject()) {
                    bad(item, "is not an object");
                    return;
                }
                T value;
                readInto(items.at(i).toObject(), value, item + QLatin1Char('.'));
                v.append(value);
            }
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
    static bool read(const QJsonObject &object, T *value, QString *errorText)
    {
        Reader r(object);
        fields(r, *value);
        if (!r.error.isEmpty() && errorText)
            *errorText = r.error;
        return r.error.isEmpty();
    }

    // A JSON number that is a whole number from `low` to `high`.
    static std::optional<qint64> wholeOf(const QJsonValue &j, double low, double high)
    {
        if (!j.isDouble())
            return std::nullopt;
        const double d = j.toDouble();
        if (d != std::trunc(d) || d < low || d > high)
            return std::nullopt;
        return qint64(d);
    }

private:
    std::optional<QJsonValue> take(const char *key, QJsonValue::Type type, const char *reason)
    {
        const QJsonValue j = m_object.value(QLatin1String(key));
        if (j.isUndefined() || j.isNull())
            return std::nullopt;
        if (j.type() != type) {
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
        const double d = j->toDouble();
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
    void readInto(const QJsonObject &object, T &value, const QString &prefix)
    {
        Reader inner(object, m_path + prefix);
        fields(inner, value);
        if (error.isEmpty())
            error = inner.error;
    }

    const QJsonObject &m_object;
    QString m_path;
};

} // namespace finance::json

// Defines the two JSON functions of a structure whose fields `fields(io, v)`
// lists, in the namespace it is written in: toJson(const Type &) and
// fromJson(object, Type *, error), which answers false and the first wrong
// field in *error.
#define HALVORAN_JSON_FORM(Type)                                                                                       \
    QJsonObject toJson(const Type &value)                                                                              \
    {                                                                                                                  \
        return ::finance::json::Writer::write(value);                                                                  \
    }                                                                                                                  \
    bool fromJson(const QJsonObject &object, Type *value, QString *error)                                              \
    {                                                                                                                  \
        return ::finance::json::Reader::read(object, value, error);                                                    \
    }
