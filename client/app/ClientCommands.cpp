// Each screen library offers one registration function; this is the one place
// that calls them all, in the order the program starts its units.
#include "client/app/ClientCommands.h"

#include "client/admin/AdminCommands.h"
#include "client/admin/SettingsCommands.h"

void RegisterClientCommands()
{
    RegisterAdminCommands();
    RegisterSettingsCommands();
}
