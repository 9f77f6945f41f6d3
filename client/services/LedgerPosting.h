// The ledger reads of the voucher screens. The ledgers themselves are posted
// only by the server's money methods, inside their saves. A failing call
// raises RemoteCallError.
#pragma once

#include "platform/base/Currency.h"

class Field;

// The cash in the box at the field's date.
Currency CashAmountOfDate(const Field &dateField);
Currency CashAmountOfDate(int transDate);
