// Registers the finance folder's screens.
#include "client/finance/FinanceCommands.h"

void RegisterFinanceCommands()
{
}
