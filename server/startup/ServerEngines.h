// The start-up's hooks to the database engines: the schema upgrade chain and
// the daily backup routine. The windows add theirs (port dialog, wizard, error
// boxes) on top of these.
#pragma once

#include "server/startup/ServerStartup.h"

// Hooks with upgradeSchema and backup set.
ServerStartup::Hooks ServerEngineHooks();
