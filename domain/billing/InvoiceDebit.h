// What an invoice puts on its patient's account: the invoice total less the
// company's discount and the patient's own discount. The ledgers post this
// amount as the patient's debit for the invoice's month.
#pragma once

#include "platform/base/Currency.h"

// The patient's debit of an invoice of `totalCost` (Total_Cost) with the
// company's discount `coDisc` (Co_disc) and the patient's `patDisc` (Pat_disc).
Currency InvoicePatientDebit(Currency totalCost, Currency coDisc, Currency patDisc);
