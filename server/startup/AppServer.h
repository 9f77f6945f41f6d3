// The application server proper: the session classes (`TMethodAdmin`,
// `TUserSecurity`, `TMoneyService`, `TMasterData`, `TPatientService`)
// published over one database file. Every session opens a connection of its
// own to that file; the money saves run on the file's writer (SaveBatches);
// the users' activity (server/core/ActivityLog.h) is written into secLog by
// the server's flusher while it lives.
#pragma once

#include "platform/remote/RemoteServer.h"

#include <QString>
#include <memory>

namespace sql {
class SqlConnection;
}

// A server over `databaseFile`, not yet started.
std::unique_ptr<remote::RemoteServer> MakeAppServer(const QString &databaseFile);

// A session's own connection to `databaseFile`; nullptr and *why when it
// cannot be opened, or when the file's writes are stopped for good because
// the file or its log was lost (see sql::WriteGate): then *why is the
// fault's text in English and Arabic.
std::shared_ptr<sql::SqlConnection> OpenSessionDatabase(const QString &databaseFile, QString *why);
