/*
 * Converts, calculates with and compares the values of report expressions. The getters switch on
 * type(), which is the index of the variant, so Type must list its members in the order of the
 * variant's alternatives, or std::get throws. A getter reports no error: text that cannot be read
 * as a number gives zero, and a value that is no date gives an invalid one. Arithmetic ranks both
 * operands, converts them to the higher type and calculates there; null, text and dates rank 0 and
 * are dealt with before that.
 */
#include "ReportValue.h"

#include <cmath>

namespace {

// Rank of a numeric type in promotion order: whole < money < floating.
int rank(ReportValue::Type t)
{
    switch (t) {
    case ReportValue::Type::Bool:
    case ReportValue::Type::Int:
        return 1;
    case ReportValue::Type::Money:
        return 2;
    case ReportValue::Type::Float:
        return 3;
    default:
        return 0;
    }
}

QString typeError(const char *op, const ReportValue &a, const ReportValue &b)
{
    return QStringLiteral("Cannot %1 '%2' and '%3'").arg(QLatin1String(op), a.toText(), b.toText());
}

} // namespace

ReportValue ReportValue::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // Currency is not one of Qt's built-in types, so it has no constant id to serve as a case
    // label and is tested before the switch.
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return qint64(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime();
    default:
        return v.toString();
    }
}

bool ReportValue::isNumber() const
{
    return rank(type()) > 0;
}

bool ReportValue::toBool() const
{
    switch (type()) {
    case Type::Null:
        return false;
    case Type::Bool:
        return std::get<bool>(m_v);
    // Text is false when blank, "0" or "false" in any letter case; "0.0" and "no" are true.
    case Type::Text: {
        const QString t = std::get<QString>(m_v).trimmed();
        return !t.isEmpty() && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 && t != QLatin1String("0");
    }
    case Type::Date:
    case Type::DateTime:
        return true;
    default:
        return toDouble() != 0.0;
    }
}

qint64 ReportValue::toInt() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_v) ? 1 : 0;
    case Type::Int:
        return std::get<qint64>(m_v);
    case Type::Money:
        return std::get<Currency>(m_v).units();
    case Type::Float:
        // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
        return qint64(std::get<double>(m_v));
    case Type::Text:
        return std::get<QString>(m_v).trimmed().toLongLong();
    default:
        return 0;
    }
}

double ReportValue::toDouble() const
{
    switch (type()) {
    case Type::Bool:
    case Type::Int:
        return double(toInt());
    case Type::Money:
        return std::get<Currency>(m_v).toDouble();
    case Type::Float:
        return std::get<double>(m_v);
    case Type::Text:
        return std::get<QString>(m_v).trimmed().toDouble();
    default:
        return 0.0;
    }
}

Currency ReportValue::toMoney() const
{
    switch (type()) {
    case Type::Bool:
    case Type::Int:
        return Currency::fromUnits(toInt());
    case Type::Money:
        return std::get<Currency>(m_v);
    case Type::Float:
        return Currency::fromDouble(std::get<double>(m_v));
    case Type::Text:
        // Text that does not parse gives a default Currency, with no sign of the failure to the
        // caller.
        return Currency::parse(std::get<QString>(m_v)).value_or(Currency());
    default:
        return {};
    }
}

QDate ReportValue::toDate() const
{
    if (type() == Type::Date)
        return std::get<QDate>(m_v);
    if (type() == Type::DateTime)
        return std::get<QDateTime>(m_v).date();
    if (type() == Type::Text)
        return QDate::fromString(std::get<QString>(m_v).trimmed(), Qt::ISODate);
    return {};
}

QDateTime ReportValue::toDateTime() const
{
    if (type() == Type::DateTime)
        return std::get<QDateTime>(m_v);
    // A date alone stands for the start of its day in local time; compare relies on this to order
    // a Date against a DateTime.
    if (type() == Type::Date)
        return std::get<QDate>(m_v).startOfDay();
    if (type() == Type::Text)
        return QDateTime::fromString(std::get<QString>(m_v).trimmed(), Qt::ISODate);
    return {};
}

QString ReportValue::toText() const
{
    switch (type()) {
    case Type::Null:
        return {};
    case Type::Bool:
        return std::get<bool>(m_v) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Int:
        return QString::number(std::get<qint64>(m_v));
    case Type::Float:
        // Fifteen digits hide binary rounding, so 0.1 + 0.2 shows as 0.3. From 1e15 on the text
        // has an exponent: "1e+15".
        return QString::number(std::get<double>(m_v), 'g', 15);
    case Type::Money:
        return std::get<Currency>(m_v).toPlainString();
    case Type::Text:
        return std::get<QString>(m_v);
    case Type::Date:
        return std::get<QDate>(m_v).toString(Qt::ISODate);
    case Type::DateTime:
        return std::get<QDateTime>(m_v).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return {};
}

std::optional<ReportValue> ReportValue::add(const ReportValue &a, const ReportValue &b, QString &error)
{
    // Text is tested first, so one text operand turns the sum into a joining: 5 + " kg" gives "5
    // kg" and "1" + 2 gives "12". A null beside a text adds nothing.
    if (a.isText() || b.isText())
        return ReportValue(a.toText() + b.toText());
    // Null is passed over here, not turned into 0, so null plus a date is that date and null plus
    // null stays null.
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    if (!a.isNumber() || !b.isNumber()) {
        error = typeError("add", a, b);
        return std::nullopt;
    }
    const int r = std::max(rank(a.type()), rank(b.type()));
    if (r == 1)
        return ReportValue(a.toInt() + b.toInt());
    if (r == 2)
        return ReportValue(a.toMoney() + b.toMoney());
    return ReportValue(a.toDouble() + b.toDouble());
}

std::optional<ReportValue> ReportValue::subtract(const ReportValue &a, const ReportValue &b, QString &error)
{
    // Null counts as 0, so null minus null is the whole number 0, where add gives null. Text is
    // not converted: "5" - 2 is a mismatch. The error is built from `a` and `b` as passed, so a
    // null shows in it as ''.
    const ReportValue x = a.isNull() ? ReportValue(qint64(0)) : a;
    const ReportValue y = b.isNull() ? ReportValue(qint64(0)) : b;
    if (!x.isNumber() || !y.isNumber()) {
        error = typeError("subtract", a, b);
        return std::nullopt;
    }
    const int r = std::max(rank(x.type()), rank(y.type()));
    if (r == 1)
        return ReportValue(x.toInt() - y.toInt());
    if (r == 2)
        return ReportValue(x.toMoney() - y.toMoney());
    return ReportValue(x.toDouble() - y.toDouble());
}

std::optional<ReportValue> ReportValue::multiply(const ReportValue &a, const ReportValue &b, QString &error)
{
    const ReportValue x = a.isNull() ? ReportValue(qint64(0)) : a;
    const ReportValue y = b.isNull() ? ReportValue(qint64(0)) : b;
    if (!x.isNumber() || !y.isNumber()) {
        error = typeError("multiply", a, b);
        return std::nullopt;
    }
    const int r = std::max(rank(x.type()), rank(y.type()));
    if (r == 1)
        return ReportValue(x.toInt() * y.toInt());
    // Reached when one operand is money and the other is money or whole; a whole number or Boolean
    // becomes money first.
    if (r == 2)
        return ReportValue(x.toMoney().multipliedBy(y.toMoney()));
    return ReportValue(x.toDouble() * y.toDouble());
}

std::optional<ReportValue> ReportValue::divide(const ReportValue &a, const ReportValue &b, QString &error)
{
    // Null becomes 0 for the dividend alone. A null divisor is reported as a type mismatch, not as
    // a division by zero.
    const ReportValue x = a.isNull() ? ReportValue(qint64(0)) : a;
    if (!x.isNumber() || !b.isNumber()) {
        error = typeError("divide", a, b);
        return std::nullopt;
    }
    if (b.toDouble() == 0.0) {
        error = QStringLiteral("Division by zero");
        return std::nullopt;
    }
    const int r = std::max(rank(x.type()), rank(b.type()));
    // Two whole numbers skip this step and divide as floating: 7 / 2 gives 3.5, and 6 / 2 is a
    // floating 3. Money ends there too when dividedBy returns no result.
    if (r == 2) {
        if (auto q = x.toMoney().dividedBy(b.toMoney()))
            return ReportValue(*q);
    }
    return ReportValue(x.toDouble() / b.toDouble());
}

int ReportValue::compare(const ReportValue &a, const ReportValue &b)
{
    if (a.isNull() && b.isNull())
        return 0;
    if ((a.isNumber() || a.isNull()) && (b.isNumber() || b.isNull())) {
        // Whole numbers, Booleans, money and null meet as Currency, so the whole number 2 equals
        // an amount of 2. One floating operand moves both to double.
        if (std::max(rank(a.type()), rank(b.type())) <= 2) {
            const Currency x = a.toMoney(), y = b.toMoney();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const bool aDate = a.type() == Type::Date || a.type() == Type::DateTime;
    const bool bDate = b.type() == Type::Date || b.type() == Type::DateTime;
    if (aDate && bDate) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A number against a text ends here as well: 10 sorts before the text "9", because "1" comes
    // before "9". The comparison is case sensitive.
    const int c = QString::compare(a.toText(), b.toText());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
