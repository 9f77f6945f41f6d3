// Reading the diagnostics requests.
#include "domain/diagnostics/DiagnosticsJson.h"

#include "domain/dates/RealDays.h"
#include "platform/base/RealDates.h"

#include <QJsonDocument>
#include <cmath>

namespace diagnostics {

// Reads one JSON request value by value, remembering the first thing wrong with it. Each read
// returns a value even after a failure, so a caller makes all its reads and asks ok() once at the
// end; until then the values prove nothing. The narrower whole-number reads build on the wider
// ones: date calls integer, which calls large.
JsonRequest::JsonRequest(const QString &json, const QString &what) : m_what(what)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject())
        m_why = m_what + QStringLiteral(" is not a JSON object");
    else
        m_object = doc.object();
}

void JsonRequest::refuse(const char *key, const QString &reason)
{
    // Later reasons are dropped. The first reads like "The test: price is not an amount".
    if (m_why.isEmpty())
        m_why = QStringLiteral("%1: %2 %3").arg(m_what, QLatin1String(key), reason);
}

QJsonValue JsonRequest::value(const char *key)
{
    // A missing key gives an undefined value, while a JSON null counts as present and is left to
    // the caller to judge.
    const QJsonValue v = m_object.value(QLatin1String(key));
    if (v.isUndefined())
        refuse(key, QStringLiteral("is missing"));
    return v;
}

qint64 JsonRequest::large(const char *key)
{
    const QJsonValue v = value(key);
    const double d = v.toDouble();
    // Whole numbers a double carries exactly.
    if (!v.isDouble() || d != std::trunc(d) || std::fabs(d) > 9007199254740992.0) {
        // A missing value has its reason already.
        if (!v.isUndefined())
            refuse(key, QStringLiteral("is not a whole number"));
        return 0;
    }
    return qint64(d);
}

int JsonRequest::integer(const char *key)
{
    const qint64 n = large(key);
    // Compared before narrowing, because 3000000000 would not survive the cast to int.
    if (n < -2147483648LL || n > 2147483647LL) {
        refuse(key, QStringLiteral("is out of range"));
        return 0;
    }
    return int(n);
}

int JsonRequest::smallint(const char *key)
{
    const int n = integer(key);
    if (n < -32768 || n > 32767) {
        refuse(key, QStringLiteral("is out of range"));
        return 0;
    }
    return n;
}

int JsonRequest::date(const char *key)
{
    const int n = integer(key);
    // Skipped once any read has failed, so the 0 standing for an unreadable number is not judged
    // as a date.
    if (ok() && !dates::IsRealIntDate(n)) {
        refuse(key, QStringLiteral("%1 is no day of the calendar").arg(n));
        return 0;
    }
    return n;
}

int JsonRequest::time(const char *key)
{
    const int n = integer(key);
    if (ok() && !dates::IsRealIntTime(n)) {
        refuse(key, QStringLiteral("%1 is no time of day").arg(n));
        return 0;
    }
    return n;
}

int JsonRequest::adjust(const char *key)
{
    const int n = integer(key);
    if (ok() && !days::IsAdjust(n)) {
        refuse(key,
               QStringLiteral("%1 is no adjustment from %2 to %3").arg(n).arg(days::MinAdjust).arg(days::MaxAdjust));
        return 0;
    }
    return n;
}

bool JsonRequest::flag(const char *key)
{
    const QJsonValue v = value(key);
    if (!v.isBool() && !v.isUndefined())
        refuse(key, QStringLiteral("is not true or false"));
    return v.toBool();
}

QString JsonRequest::text(const char *key, int maxLength)
{
    const QJsonValue v = value(key);
    // Null is taken as an empty text.
    if (!v.isString() && !v.isNull()) {
        if (!v.isUndefined())
            refuse(key, QStringLiteral("is not a text"));
        return QString();
    }
    const QString t = v.toString();
    if (maxLength > 0 && t.size() > maxLength)
        refuse(key, QStringLiteral("takes at most %1 characters").arg(maxLength));
    return t;
}

Currency JsonRequest::money(const char *key)
{
    const QJsonValue v = value(key);
    const std::optional<Currency> c = Currency::parse(v.toString());
    // A bare number such as 12.5 is refused; the amount must come as "12.5".
    if (!v.isString() || !c) {
        if (!v.isUndefined())
            refuse(key, QStringLiteral("is not an amount"));
        return Currency();
    }
    return *c;
}

QString JsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace diagnostics
