// Registers the patients folder's screens.
#include "client/patients/PatientsCommands.h"

void RegisterPatientsCommands()
{
}
