// The bill picker's decisions without a window: the query of a patient's
// invoices by mode, and how an amount due is shown on its two sides (the
// receivables list shows a patient's balance the same way).
#pragma once

#include "platform/base/Currency.h"

#include <QString>

// The picker's modes: invoices paid beyond their net, invoices with money
// still due, and (any other value) every invoice. Voided invoices never show.
enum SelectBillMode { BillsOverpaid = 0, BillsDue = 1, BillsAll = 2 };

// The invoices of the patient in the mode, newest first.
QString SelectBillSql(int mode, Currency custId);

// An amount due on the side it stands: due as Debits when 0 or more, else
// its opposite as Credits.
struct DueSides
{
    Currency debits;
    Currency credits;
};
DueSides SidesOfDue(Currency due);
