// The JSON form of the money requests and answers. Each structure lists its
// fields once, in a function `fields(io, value)` that both a Writer and a
// Reader walk: the writer puts every field into an object, the reader takes
// the fields it finds (a missing one keeps its default) and notes the first
// one of the wrong kind. Money travels as exact decimal text ("146.5"),
// never as a JSON number.
#pragma once

#include "domain/finance/MoneyRefusal.h"
#include "platform/base/Currency.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>
#include <optional>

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
    explicit Reader(const QJsonObject &object) : m_object(object) {}

    QString error; // the first field of the wrong kind

    void operator()(const char *key, int &v)
    {
        if (const auto j = take(key, QJsonValue::Double))
            v = j->toInt();
    }
    void operator()(const char *key, qint64 &v)
    {
        if (const auto j = take(key, QJsonValue::Double))
            v = qint64(j->toDouble());
    }
    void operator()(const char *key, bool &v)
    {
        if (const auto j = take(key, QJsonValue::Bool))
            v = j->toBool();
    }
    void operator()(const char *key, QString &v)
    {
        if (const auto j = take(key, QJsonValue::String))
            v = j->toString();
    }
    void operator()(const char *key, Currency &v)
    {
        if (const auto j = take(key, QJsonValue::String)) {
            const std::optional<Currency> c = Currency::parse(j->toString());
            if (c)
                v = *c;
            else
                bad(key);
        }
    }
    void operator()(const char *key, MoneyRefusal &v)
    {
        if (const auto j = take(key, QJsonValue::String))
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
        if (const auto j = take(key, QJsonValue::Array)) {
            v.clear();
            for (const QJsonValue &item : j->toArray())
                v.append(item.toInt());
        }
    }
    template <typename T>
    void nested(const char *key, T &v)
    {
        if (const auto j = take(key, QJsonValue::Object))
            readInto(j->toObject(), v);
    }
    template <typename T>
    void nested(const char *key, std::optional<T> &v)
    {
        if (const auto j = take(key, QJsonValue::Object)) {
            T item;
            readInto(j->toObject(), item);
            v = item;
        }
    }
    template <typename T>
    void list(const char *key, QVector<T> &v)
    {
        if (const auto j = take(key, QJsonValue::Array)) {
            v.clear();
            for (const QJsonValue &item : j->toArray()) {
                if (!item.isObject()) {
                    bad(key);
                    return;
                }
                T value;
                readInto(item.toObject(), value);
                v.append(value);
            }
        }
    }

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

private:
    std::optional<QJsonValue> take(const char *key, QJsonValue::Type type)
    {
        const QJsonValue j = m_object.value(QLatin1String(key));
        if (j.isUndefined() || j.isNull())
            return std::nullopt;
        if (j.type() != type) {
            bad(key);
            return std::nullopt;
        }
        return j;
    }
    void bad(const char *key)
    {
        if (error.isEmpty())
            error = QStringLiteral("The field \"%1\" does not hold a value of its kind").arg(QLatin1String(key));
    }
    template <typename T>
    void readInto(const QJsonObject &object, T &value)
    {
        Reader inner(object);
        fields(inner, value);
        if (error.isEmpty())
            error = inner.error;
    }

    const QJsonObject &m_object;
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
