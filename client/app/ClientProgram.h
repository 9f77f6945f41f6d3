// The whole run of HalvoranClient: the application object, the program's home
// and toolkit defaults, every screen's open procedure registered by name, the
// data module and the main window, then the event loop until the main window
// ends the program. An error that escapes ends the program with its text on
// standard error.
#pragma once

// The program's exit status.
int RunClient(int argc, char *argv[]);
