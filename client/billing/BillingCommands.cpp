// Registers the billing folder's screens.
#include "client/billing/BillingCommands.h"

void RegisterBillingCommands()
{
}
