// The application server proper: the session classes (`TMethodAdmin`,
// `TUserSecurity`, `TMoneyService`, `TMasterData`, `TPatientService`)
// published over one database file. Every session opens a connection of its
// own to that file; the money saves run on the file's writer (SaveBatches).
#pragma once

#include "platform/remote/RemoteServer.h"

#include <QString>
#include <memory>

// A server over `databaseFile`, not yet started.
std::unique_ptr<remote::RemoteServer> MakeAppServer(const QString &databaseFile);
