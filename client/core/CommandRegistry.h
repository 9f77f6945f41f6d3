// The command registry: open procedures of other modules registered by name
// while the program starts, run by name from the main window. Names are
// compared without regard to letter case; the first registration wins.
#pragma once

#include <QString>
#include <functional>

using CommandProc = std::function<void()>;

void RegisterCommand(const QString &name, CommandProc proc);
// Runs the procedure registered under the name; an unknown name shows
// "The specified procedure [<name>] not registered."
void RunCommand(const QString &name);
