// Putting the server's row triggers on a session's connection.
#include "server/security/SessionTriggers.h"

#include "common/ProgramLog.h"
#include "platform/remote/ServerClass.h"
#include "platform/remote/Session.h"
#include "platform/sql/ClientSql.h"

namespace SessionTriggers {

bool Install(sql::SqlConnection &connection, const std::vector<RuleFunction> &functions, const QStringList &triggers,
             QString *error)
{
    for (const RuleFunction &f : functions) {
        if (!connection.addFunction(f.name, f.args, f.function, error))
            return false;
        // A trigger's body is judged as part of the client's statement that fires it.
        sql::clientsql::AllowRuleFunction(f.name);
    }
    sql::SqlConnection::TrustedScope trusted(connection);
    for (const QString &statement : triggers) {
        const sql::SqlResult r = connection.executeNative(statement);
        if (!r.ok) {
            *error = r.error;
            return false;
        }
    }
    return true;
}

void InstallOn(remote::ServerClassRegistry &registry, const QString &what, Installer install)
{
    registry.addDatabaseSetup(
        [what, install = std::move(install)](remote::Session &session, sql::SqlConnection &connection) {
            QString error;
            if (install(session, connection, &error))
                return;
            AppendLog(what + QStringLiteral(": ") + error + QStringLiteral(" (the session was ended)"));
            // The call now running is answered with the failure, and then the
            // session and its connection end.
            session.closeAfterAnswer();
            session.close();
        });
}

} // namespace SessionTriggers
