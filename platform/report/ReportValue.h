// The value an expression of a report template works with: nothing, a Boolean,
// a whole number, a floating number, an exact amount of money, a text, a date or
// a date and time. Arithmetic keeps money exact: money with whole numbers or
// money stays money; only a floating operand makes the result floating.
#pragma once

#include "platform/base/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <variant>

class ReportValue
{
public:
    enum class Type { Null, Bool, Int, Float, Money, Text, Date, DateTime };

    ReportValue() = default;
    ReportValue(bool v) : m_v(v) {}
    ReportValue(int v) : m_v(qint64(v)) {}
    ReportValue(qint64 v) : m_v(v) {}
    ReportValue(double v) : m_v(v) {}
    ReportValue(Currency v) : m_v(v) {}
    ReportValue(const QString &v) : m_v(v) {}
    ReportValue(const char *v) : m_v(QString::fromUtf8(v)) {}
    ReportValue(QDate v) : m_v(v) {}
    ReportValue(const QDateTime &v) : m_v(v) {}
    // Currency, integer, floating, Boolean, text and date variants; others as text.
    static ReportValue fromVariant(const QVariant &v);

    Type type() const { return Type(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const;
    bool isText() const { return type() == Type::Text; }

    bool toBool() const;
    qint64 toInt() const;
    double toDouble() const;
    Currency toMoney() const;
    QDate toDate() const;
    QDateTime toDateTime() const;
    // Plain text: money with its needed decimals, floating numbers without
    // trailing zeros, dates as yyyy-MM-dd, Booleans as True/False.
    QString toText() const;

    // Arithmetic; nullopt with `error` set on a type mismatch or division by zero.
    static std::optional<ReportValue> add(const ReportValue &a, const ReportValue &b, QString &error);
    static std::optional<ReportValue> subtract(const ReportValue &a, const ReportValue &b, QString &error);
    static std::optional<ReportValue> multiply(const ReportValue &a, const ReportValue &b, QString &error);
    static std::optional<ReportValue> divide(const ReportValue &a, const ReportValue &b, QString &error);
    // -1, 0 or 1: numbers by value, dates by time, everything else by text.
    static int compare(const ReportValue &a, const ReportValue &b);

private:
    std::variant<std::monostate, bool, qint64, double, Currency, QString, QDate, QDateTime> m_v;
};
