// The temporary triggers the server puts on every session's connection, and
// the functions of its own they call to judge a client's write row by row
// (RowWriteGuard, PatientFigures). A session whose connection cannot take
// them ends: none of its statements runs unguarded.
#pragma once

#include "platform/sql/SqlConnection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace remote {
class Session;
class ServerClassRegistry;
} // namespace remote

namespace SessionTriggers {

// A function a trigger calls inside a client's write: it only judges the row
// (answers, or fails the statement with its refusal) and changes nothing, so
// a client's statement may call it too.
struct RuleFunction
{
    QString name;
    int args = 0;
    sql::SqlConnection::Function function;
};

// Adds `functions` to the connection, lets a client's statement call them
// (clientsql::AllowRuleFunction), and creates `triggers` as the server's own
// statements; false and *error at the first that fails.
bool Install(sql::SqlConnection &connection, const std::vector<RuleFunction> &functions, const QStringList &triggers,
             QString *error);

// Runs `install` on every session's connection as it opens. When it fails,
// the log says so after `what` and the session ends.
using Installer = std::function<bool(remote::Session &, sql::SqlConnection &, QString *error)>;
void InstallOn(remote::ServerClassRegistry &registry, const QString &what, Installer install);

} // namespace SessionTriggers
