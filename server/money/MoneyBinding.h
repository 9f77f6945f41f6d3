// How the server's money code reads and binds money: a result cell read as
// Currency, a Currency bound as a statement's parameter, and a patient's
// number bound as the key of Cust_id (a Money column holding whole numbers).
#pragma once

#include "platform/base/Currency.h"
#include "server/core/WriteTransaction.h"

#include <QVariant>

namespace moneybinding {

// The cell as money (WriteTransaction::MoneyOf): 0 for NULL.
inline Currency money(const QVariant &cell)
{
    return WriteTransaction::MoneyOf(cell);
}

inline QVariant bound(Currency c)
{
    return QVariant::fromValue(c);
}

inline QVariant key(qint64 custId)
{
    return QVariant::fromValue(Currency::fromUnits(custId));
}

} // namespace moneybinding
