// The ledger calls of the invoice and voucher screens. A saved record's
// amounts go to the month rows of the patient ledger and the cash ledger on
// the server. A screen calls each posting twice around a save: before the
// post with useOldValues set and the old amounts negated, which takes the
// record's former effect out of its former patient and month, and after the
// save with the flag clear and the new amounts, which posts them to the
// record's current patient and month.
//
// The answers are the server's: a cash posting after which the month's cash
// would end below zero is refused and answers false, which the calling
// screen reports. A failing call raises RemoteCallError.
#pragma once

#include "platform/base/Currency.h"

class Field;

// The patient field holds the patient key, the date field an Integer date;
// the old values are the fields' values before the record's unsaved edit
// (0 for a new record).
bool PostCustLedger(const Field &custField, const Field &dateField, bool useOldValues, Currency debits,
                    Currency credits);
bool PostCustLedger(Currency custId, Currency oldCustId, int transDate, int oldTransDate, bool useOldValues,
                    Currency debits, Currency credits);

bool PostCashLedger(const Field &dateField, bool useOldValues, Currency debits, Currency credits);
bool PostCashLedger(int transDate, int oldTransDate, bool useOldValues, Currency debits, Currency credits);

// The cash in the box at the field's date.
Currency CashAmountOfDate(const Field &dateField);
Currency CashAmountOfDate(int transDate);
