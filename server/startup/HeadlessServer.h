// HalvoranSvr without windows: where no display is there to show one (the
// offscreen or minimal platform, or no X11 or Wayland display at all) the
// program loads none of the toolkit's widget libraries and runs this whole
// start itself: the ports, the database, listening, the daily backup, then
// the event loop until SIGTERM. Errors go to standard error and the log, as
// they do on a desktop without a notification area.
//
// On a desktop the program loads its window part (HalvoranSvrWindow.so
// beside it) and runs RunServerProgram instead; when that part cannot be
// loaded it says so and serves on with this start.
#pragma once

#include "server/startup/ServerStartup.h"

#include <QStringList>
#include <functional>
#include <optional>

class QCoreApplication;

// Says `text` on standard error ("HalvoranSvr: " before it) and in the log.
void ReportServerProblem(const QString &text);

// The message of a port already in use, in the interface language.
QString PortInUseMessage();

// Says on standard error which ports the started server serves and the
// SHA-256 fingerprint of its certificate.
void AnnounceServing(ServerStartup &startup);

// Says on standard error what the day's backup check has to tell (see
// ServerStartup::BackupStatus), when it has something; the log has it already.
void AnnounceBackupStatus(const ServerStartup &startup);

// The start-up's hooks where no window can be shown: the schema upgrade and
// the backup routine, errors to standard error and the log.
ServerStartup::Hooks HeadlessServerHooks();

// Whether a start with these arguments and this environment (the value of a
// variable by its name, "" when unset) has a display to show windows on: the
// platform asked for (argument -platform, else QT_QPA_PLATFORM) is not the
// offscreen or the minimal one, and one is named or DISPLAY or
// WAYLAND_DISPLAY is set.
bool ServerHasDisplay(const QStringList &arguments, const std::function<QString(const char *name)> &environment);

// The start both runs share once their hooks are made: the address of
// "--listen" among `arguments`, the ports, the TLS identity read beside the
// database's opening, then listening. std::nullopt once the server listens;
// otherwise the program's exit status: 0 where an `interactive` start's port
// dialog was cancelled, 1 on a failure, shown through the hooks, or through
// `showPortInUse` and `showError` when the ports cannot be bound.
std::optional<int> StartListening(ServerStartup &startup, const QStringList &arguments, bool interactive,
                                  const std::function<void(const QString &message)> &showPortInUse,
                                  const std::function<void(const QString &message)> &showError);

// The whole run without windows; the program's exit status.
int RunHeadlessServer(QCoreApplication &app);
