// Registers the reports folder's screens.
#include "client/reports/ReportsCommands.h"

void RegisterReportsCommands()
{
}
