// The receivables list's decisions without a window: the query of every
// patient whose account moved, its four orders, the search condition of a
// typed name (quoted: "O'Brien" is found, "%" matches only itself, "*" is
// any text), and the footer's texts with the dues summed exactly.
#pragma once

#include "platform/base/Currency.h"

#include <QList>
#include <QString>

// Every patient with debits or credits, in the order (one of the orders
// below, never typed text).
QString ReceivablesSql(const QString &order);

struct ReceivablesOrder
{
    QString name; // the menu item
    QString english;
    QString arabic;
    QString order; // the order text
};
// By name (the first, the list's opening order), by file, by dues
// ascending, by dues descending.
const QList<ReceivablesOrder> &ReceivablesOrders();

// The look-up condition of a typed name: patients who owe money whose
// Arabic name (right to left) or English name is like the text followed by
// any text.
QString ReceivablesFindCriteria(const QString &typed, bool rightToLeft);

// "<Total dues:> <total> " with the total as money ("#,0.00").
QString DuesTotalText(const QString &totalDues, Currency total);
// "<Total records:> <count>" with the count as "#,#".
QString RecordsText(const QString &totalRecords, int count);
