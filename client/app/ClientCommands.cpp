// Each screen library offers one registration function; this is the one place
// that calls them all, in the order the program starts its units.
#include "client/app/ClientCommands.h"

#include "client/admin/AdminCommands.h"
#include "client/admin/SettingsCommands.h"
#include "client/billing/BillingCommands.h"
#include "client/diagnostics/DiagnosticsCommands.h"
#include "client/finance/FinanceCommands.h"
#include "client/patients/PatientsCommands.h"
#include "client/reports/ReportsCommands.h"

void RegisterClientCommands()
{
    RegisterAdminCommands();
    RegisterSettingsCommands();
    RegisterPatientsCommands();
    RegisterBillingCommands();
    RegisterDiagnosticsCommands();
    RegisterFinanceCommands();
    RegisterReportsCommands();
}
