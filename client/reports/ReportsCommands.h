// The numbered reports' part of the client's start: their screen keys in the
// screen registry and their open procedures in the command registry, each under
// the procedure's own name. Called once from client/app/ClientCommands.
#pragma once

void RegisterReportsCommands();
// The entry procedures of the report browser's keys that this folder's units
// give (part of RegisterReportsCommands).
void RegisterReportsEntries();
