// The checks of the values a money request carries once its reader has
// taken them by kind: numbers that may not be negative, amounts that may not
// be negative or beyond finance::MaxAmount, percentages from 0 to 100,
// numbers a user typed. The first fault is kept with its field's name.
#pragma once

#include "domain/finance/MoneyBounds.h"
#include "domain/finance/MoneyRefusal.h"

#include <QString>

namespace finance {

class RequestValues
{
public:
    void notNegative(const QString &field, qint64 value)
    {
        if (value < 0)
            fault(MoneyRefusal::BadRequest, field, QStringLiteral("is negative"));
    }
    // Not negative and within the bound.
    void amount(const QString &field, Currency value)
    {
        if (value < Currency())
            fault(MoneyRefusal::BadRequest, field, QStringLiteral("is negative"));
        else if (!WithinMoneyBound(value))
            fault(MoneyRefusal::BeyondBound, field, QStringLiteral("is beyond %1").arg(MaxAmount.toPlainString()));
    }
    // Within the bound; a negative price is the line checks' own refusal.
    void price(const QString &field, Currency value)
    {
        if (!WithinMoneyBound(value))
            fault(MoneyRefusal::BeyondBound, field, QStringLiteral("is beyond %1").arg(MaxAmount.toPlainString()));
    }
    void percent(const QString &field, Currency value)
    {
        if (value < Currency() || value > Currency(100))
            fault(MoneyRefusal::BadRequest, field, QStringLiteral("is not a percentage from 0 to 100"));
    }
    void typedNumber(const QString &field, qint64 value)
    {
        if (value < 0)
            fault(MoneyRefusal::BadRequest, field, QStringLiteral("is negative"));
        else if (value > MaxTypedNumber)
            fault(MoneyRefusal::NumberBeyondRange, field,
                  QStringLiteral("is beyond %1, the largest number that can be typed").arg(MaxTypedNumber));
    }

    // None when every value passed, else the first fault and its text in *why.
    MoneyRefusal result(QString *why) const
    {
        if (why)
            *why = m_why;
        return m_refusal;
    }

private:
    void fault(MoneyRefusal refusal, const QString &field, const QString &reason)
    {
        if (m_refusal != MoneyRefusal::None)
            return;
        m_refusal = refusal;
        m_why = QStringLiteral("The field \"%1\" %2").arg(field, reason);
    }

    MoneyRefusal m_refusal = MoneyRefusal::None;
    QString m_why;
};

} // namespace finance
