// The patient's debit of an invoice.
#include "domain/billing/InvoiceDebit.h"

Currency InvoicePatientDebit(Currency totalCost, Currency coDisc, Currency patDisc)
{
    return totalCost - coDisc - patDisc;
}
