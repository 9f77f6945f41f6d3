// How a session method runs a data operation (DataOperation): it asks the
// rights the user logged in with for the screen whose action it is, opens
// the session's database and runs its body there. Every service goes through
// here, in one of two forms:
// - RunGuardedOperation: a refusal, an unreachable database or an operation
//   that ends with a reason fails the call with that reason;
// - AnswerGuardedOperation / AnswerGuarded: the call's result is the body's
//   typed answer as JSON; a missing right or an unreachable database is
//   answered in that type's own words (GuardedAnswer below).
// Either way a failure is written to the log as "<method>:<reason>", and
// nothing has changed then; and the call goes into the users' activity
// (server/core/ActivityLog.h): "<method> saved" or "<method> refused:
// <reason>", an answered one "<method> answered" (its answer tells whether
// it was refused), "<method> refused: ..." without the right or "<method>
// failed: ..." when it could not run.
#pragma once

#include "server/core/ActivityLog.h"
#include "server/security/UserRights.h"
#include "common/ProgramLog.h"
#include "platform/remote/Call.h"
#include "platform/remote/Session.h"

#include <QString>
#include <QStringList>

#include <type_traits>
#include <utility>

// Notes the call's outcome in the users' activity.
inline void NoteGuardedActivity(const remote::Call &call, const char *method, const QString &outcome)
{
    const remote::SessionUser user = call.session().user();
    ActivityLog::Note(user.id, user.name, QLatin1String(method) + QLatin1Char(' ') + outcome);
}

// Whether the logged-in user may do every action of `actions` on `screenKey`.
inline bool UserMay(const remote::Call &call, const QString &screenKey, const QStringList &actions)
{
    for (const QString &action : actions)
        if (!UserRights::Allows(call.session().user(), screenKey, action))
            return false;
    return true;
}

// The operation of type Op on `db` for the call's user: constructed with the
// user's number when Op records who wrote, else with the database alone.
template <typename Op>
Op OperationOn(sql::SqlConnection &db, const remote::Call &call)
{
    if constexpr (std::is_constructible_v<Op, sql::SqlConnection &, qint64>)
        return Op(db, call.session().user().id);
    else
        return Op(db);
}

template <typename Op, typename F>
void RunGuardedOperation(remote::Call &call, const char *method, const QString &screenKey, const QString &action,
                         F &&body)
{
    const auto failWith = [&](const QString &reason) {
        AppendLog(QLatin1String(method) + QLatin1Char(':') + reason);
        NoteGuardedActivity(call, method, QStringLiteral("refused: ") + reason);
        call.fail(reason);
    };
    if (!UserMay(call, screenKey, {action})) {
        failWith(QStringLiteral("You do not have permission to do this task"));
        return;
    }
    QString error;
    sql::SqlConnection *db = call.session().database(&error);
    if (!db) {
        failWith(error);
        return;
    }
    Op op = OperationOn<Op>(*db, call);
    body(op);
    if (!op.error().isEmpty())
        failWith(op.error());
    else
        NoteGuardedActivity(call, method, QStringLiteral("saved"));
}

// How a typed answer says what the guard refuses, specialised beside each
// answer type:
//   static Answer noRight();                      the user lacks the right
//   static Answer failure(const QString &reason); the database did not open
//   static bool failed(const Answer &);           a failure, to be logged
//   static QString reason(const Answer &);        its text for the log
//   static QString toJson(const Answer &);        the call's result
template <typename Answer>
struct GuardedAnswer;

// Answers `body(db)` when `allowed`; `allowed` false answers noRight.
template <typename F>
void AnswerGuarded(remote::Call &call, const char *method, bool allowed, F &&body)
{
    using Answer = std::invoke_result_t<F, sql::SqlConnection &>;
    using Form = GuardedAnswer<Answer>;
    Answer a;
    QString error;
    sql::SqlConnection *db = nullptr;
    if (!allowed)
        a = Form::noRight();
    else if (!(db = call.session().database(&error)))
        a = Form::failure(error);
    else
        a = body(*db);
    if (Form::failed(a))
        AppendLog(QLatin1String(method) + QLatin1Char(':') + Form::reason(a));
    NoteGuardedActivity(call, method,
                        !allowed          ? QStringLiteral("refused: You do not have permission to do this task")
                        : Form::failed(a) ? QStringLiteral("failed: ") + Form::reason(a)
                                          : QStringLiteral("answered"));
    call.setResult(Form::toJson(a));
}

// Answers `body(op)` over an operation of type Op when the user may do every
// action of `actions` on `screenKey`.
template <typename Op, typename F>
void AnswerGuardedOperation(remote::Call &call, const char *method, const QString &screenKey,
                            const QStringList &actions, F &&body)
{
    AnswerGuarded(call, method, UserMay(call, screenKey, actions), [&](sql::SqlConnection &db) {
        Op op = OperationOn<Op>(db, call);
        return body(op);
    });
}
