// Registers the open procedure of every screen library in the command registry,
// under the procedure's own name, once while the client starts. The main window
// reaches screens only by these names; a name left unregistered hides its button.
#pragma once

void RegisterClientCommands();
