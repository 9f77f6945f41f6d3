// The patient history's decisions without a window: its lists' queries and
// an invoice's unpaid and paid parts as its invoices page shows them.
#pragma once

#include "platform/base/Currency.h"

#include <QString>

// The patient's history records, oldest first.
QString PatHistoryRecordsSql(qint64 custId);
// The patient's invoices, voided ones too, latest first (the last-visit
// window's columns).
QString PatHistoryInvoicesSql(qint64 custId);

struct PatHistoryMoney
{
    Currency debit; // net - paid, at least 0
    Currency credit; // net - debit, at least 0
};
PatHistoryMoney PatHistoryMoneyOf(Currency netCost, Currency amount);
