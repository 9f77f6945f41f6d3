// Starting the outside drug-reference program (Greenrain). Its folder is the
// value "App_Path" of section "Greenrain" of the client's settings file, where
// the program's installer or the administrator records it; the program file
// in that folder is started directly, never through a shell, without waiting.
#pragma once

#include <QString>

// The program file the settings point at, empty when the folder is not set.
QString DrugDatabaseProgram();

// Starts the program; when it is missing or cannot be started shows "Greenrain
// Drug Database is not properly installed on this computer..." (no abort).
// True when it was started.
bool RunDrugDatabase();
