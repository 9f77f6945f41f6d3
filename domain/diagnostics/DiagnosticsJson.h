// The JSON form of the diagnostics requests: one object per request, numbers
// as JSON numbers, flags as true/false, texts as strings and money as its
// plain text ("12.5"), so no amount passes through a double. The reader
// refuses a request that is not an object, lacks a value or holds one of the
// wrong kind or size, naming the first such value.
#pragma once

#include "platform/base/Currency.h"

#include <QJsonObject>
#include <QString>

namespace diagnostics {

class JsonRequest
{
public:
    // `what` names the request in the reasons ("The laboratory").
    JsonRequest(const QString &json, const QString &what);

    bool ok() const { return m_why.isEmpty(); }
    QString why() const { return m_why; }

    int integer(const char *key);
    // A whole number a small integer column holds (-32768 to 32767).
    int smallint(const char *key);
    // A whole number too large for an int (a patient's number).
    qint64 large(const char *key);
    // An Integer date that names a real day of its calendar (a Hijri month
    // of 29 days has no 30th), and an Integer time of day (0 to 2359).
    int date(const char *key);
    int time(const char *key);
    // The Hijri adjustment a date was typed under: a whole number from -2 to 2.
    int adjust(const char *key);
    bool flag(const char *key);
    // maxLength 0: no limit.
    QString text(const char *key, int maxLength = 0);
    Currency money(const char *key);

private:
    QJsonValue value(const char *key);
    void refuse(const char *key, const QString &reason);

    QJsonObject m_object;
    QString m_what;
    QString m_why;
};

// Money as the requests carry it.
inline QString MoneyText(Currency value)
{
    return value.toPlainString();
}

QString JsonText(const QJsonObject &object);

} // namespace diagnostics
