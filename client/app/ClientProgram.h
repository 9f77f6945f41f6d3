// The whole run of HalvoranClient: the application object, the program's home
// and toolkit defaults, every screen's open procedure registered by name, the
// data module and the main window, then the event loop until the main window
// ends the program. An error that escapes ends the program with its text on
// standard error.
#pragma once

#include <functional>

class TClientMainForm;
class TDM;

// The program's exit status.
int RunClient(int argc, char *argv[]);

// The main window over `dm` and its event loop, made again in the stored
// language each time the window ends with its restart code (the language
// switch), so the process, and whoever waits on it, carries on. `shown` sees
// each window once it is shown (tests). Answers the exit status.
int RunMainWindows(TDM &dm, const std::function<void(TClientMainForm &)> &shown = {});
