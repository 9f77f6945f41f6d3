// The patient screens' part of the client's start: their screen keys in the
// screen registry and their open procedures in the command registry, each under
// the procedure's own name. Called once from client/app/ClientCommands.
#pragma once

void RegisterPatientsCommands();
