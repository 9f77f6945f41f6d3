// The administration screens' part of the client's start: their screen keys
// in the screen registry and their open procedures in the command registry.
#pragma once

void RegisterAdminCommands();
