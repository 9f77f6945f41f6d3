// The server's window part, HalvoranSvrWindow.so: the tray window, the port
// dialog, the setup wizard, the upgrade and backup windows and the error
// boxes, with Qt's widget libraries under them. The program loads it only on
// a desktop, from its own folder (never a search path), and the part runs
// the whole windowed start.
#pragma once

#include <QString>

// The windowed start: makes the application object over argc and argv and
// runs the server to its end; the program's exit status.
using WindowedStart = int (*)(int *argc, char **argv);

// The part's file: HalvoranSvrWindow.so in the folder of the running
// program; "" when the program's own file cannot be found.
QString WindowModuleFile();

// Loads `file` and finds its start; nullptr and *error (what the loader said) otherwise.
WindowedStart LoadWindowModule(const QString &file, QString *error);
