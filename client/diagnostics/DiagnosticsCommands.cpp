// Registers the diagnostics folder's screens.
#include "client/diagnostics/DiagnosticsCommands.h"

void RegisterDiagnosticsCommands()
{
}
