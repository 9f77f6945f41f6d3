// How a session method runs a data operation (DataOperation): it asks the
// rights the user logged in with for the screen whose action it is, opens
// the operation on the session's database and runs `body` with it. A
// refusal, an unreachable database or an operation that ends with a reason
// fails the call with that reason and writes "<method>:<reason>" to the log;
// nothing has changed then.
#pragma once

#include "UserRights.h"
#include "common/ProgramLog.h"
#include "platform/remote/Call.h"
#include "platform/remote/Session.h"

#include <QString>

template <typename Op, typename F>
void RunGuardedOperation(remote::Call &call, const char *method, const QString &screenKey, const QString &action,
                         F &&body)
{
    const auto failWith = [&](const QString &reason) {
        AppendLog(QLatin1String(method) + QLatin1Char(':') + reason);
        call.fail(reason);
    };
    if (!UserRights::Allows(call.session().user(), screenKey, action)) {
        failWith(QStringLiteral("You do not have permission to do this task"));
        return;
    }
    QString error;
    sql::SqlConnection *db = call.session().database(&error);
    if (!db) {
        failWith(error);
        return;
    }
    Op op(*db);
    body(op);
    if (!op.error().isEmpty())
        failWith(op.error());
}
