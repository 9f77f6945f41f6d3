// The whole windowed run of HalvoranSvr after its application object exists
// (HalvoranSvrWindow.so runs it on a desktop): the ports, the database,
// listening, then the tray window, the daily backup and the event loop until
// Shut down or SIGTERM. With a notification area errors are shown in boxes and a
// missing port opens the port dialog; without one errors go to standard error
// and the log file, and a missing port ends the program. Where there is no
// display at all the program runs RunHeadlessServer instead.
//
// "--listen ADDRESS" limits listening to one address (all addresses unless given).
#pragma once

#include "server/startup/ServerStartup.h"

class QApplication;

// The start-up's hooks for this program: on a desktop (`interactive`) the
// port dialog, the wizard, error boxes, and the upgrade and backup progress
// windows; on a bare server errors to standard error and the log, no window.
ServerStartup::Hooks ServerProgramHooks(bool interactive);

// The program's exit status.
int RunServerProgram(QApplication &app);
