// The general settings dialog's part of the client's start: its screen key in
// the screen registry and its open procedure in the command registry.
#pragma once

void RegisterSettingsCommands();
