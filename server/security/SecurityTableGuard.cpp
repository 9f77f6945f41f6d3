// The rule on the security tables and its place on the session connections.
#include "server/security/SecurityTableGuard.h"

#include "platform/remote/ServerClass.h"
#include "platform/remote/Session.h"
#include "server/core/DocumentStore.h"
#include "server/security/PasswordField.h"
#include "server/core/SaveRequests.h"
#include "server/security/UserRights.h"
#include "server/security/WriteRule.h"

using sql::AccessVerdict;
using sql::TableAction;

namespace {

bool isSecurityTable(const QString &table)
{
    return table.compare(QLatin1String("secUsers"), Qt::CaseInsensitive) == 0
           || table.compare(QLatin1String("secUsersList"), Qt::CaseInsensitive) == 0;
}

AccessVerdict deny(QString *why, const QString &text)
{
    *why = text;
    return AccessVerdict::Deny;
}

// Whether SQL text names a security table: its words outside string
// literals, bare or quoted ("x", [x], `x`).
bool namesSecurityTable(const QString &sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'') {
            for (++i; i < n; ++i) {
                if (sql[i] == u'\'' && !(i + 1 < n && sql[i + 1] == u'\''))
                    break;
                if (sql[i] == u'\'')
                    ++i;
            }
            ++i;
            continue;
        }
        const QChar close = c == u'"' ? u'"' : c == u'[' ? u']' : c == u'`' ? u'`' : QChar();
        if (!close.isNull()) {
            const qsizetype end = sql.indexOf(close, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            if (isSecurityTable(sql.mid(i + 1, stop - i - 1)))
                return true;
            i = stop + 1;
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_') {
            const qsizetype start = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_'))
                ++i;
            if (isSecurityTable(sql.mid(start, i - start)))
                return true;
            continue;
        }
        ++i;
    }
    return false;
}

// What a user without the right to edit users may not do to the other
// tables: a trigger could write the security tables later in another
// user's statement, a view could stand over them, and a new database is no
// ordinary user's business.
bool needsRightOutside(const sql::TableAccess &access)
{
    switch (access.action) {
    case TableAction::CreateTrigger:
    case TableAction::CreateDatabase:
        return true;
    case TableAction::Create:
        return access.view && namesSecurityTable(access.statement);
    default:
        return false;
    }
}

} // namespace

AccessVerdict SecurityTableGuard::Rule(const sql::TableAccess &access, bool mayEditUsers, QString *why)
{
    const QString noPermission = QStringLiteral("You do not have permission to do this task");
    // The record of answered saves and that of the stored documents are the
    // server's own: no client statement reads or writes them.
    if ((SaveRequests::IsRecordTable(access.table) || DocumentStore::IsRecordTable(access.table)) && !access.trusted)
        return deny(why, noPermission);
    if (!isSecurityTable(access.table)) {
        if (!access.trusted && !mayEditUsers && needsRightOutside(access))
            return deny(why, noPermission);
        return AccessVerdict::Allow;
    }
    if (access.database.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0
        || access.action == TableAction::Create)
        return deny(why, QStringLiteral("The name %1 belongs to a security table").arg(access.table));
    if (access.trusted)
        return AccessVerdict::Allow;
    const bool password = access.column.compare(QLatin1String("User_pass"), Qt::CaseInsensitive) == 0
                          && access.table.compare(QLatin1String("secUsers"), Qt::CaseInsensitive) == 0;
    if (access.action == TableAction::Read)
        return password ? AccessVerdict::Blank : AccessVerdict::Allow;
    if (access.action == TableAction::Update && password)
        return deny(why, PasswordField::RefusalText());
    return mayEditUsers ? AccessVerdict::Allow : deny(why, noPermission);
}

AccessVerdict SecurityTableGuard::check(const sql::TableAccess &access, QString *why) const
{
    // Most accesses do not depend on the user: spare them the session's lock.
    const bool dependsOnUser = needsRightOutside(access) || isSecurityTable(access.table);
    const AccessVerdict verdict = Rule(access, dependsOnUser && mayEditUsers(), why);
    if (verdict != AccessVerdict::Allow || access.trusted || !WriteRule::Judges(access))
        return verdict;
    return judgeWrite(access, why);
}

AccessVerdict SecurityTableGuard::judgeWrite(const sql::TableAccess &access, QString *why) const
{
    const std::shared_ptr<const remote::Session> session = m_session.lock();
    if (!session) // no user: no right
        return WriteRule::Judge(
            access, [](const QString &, const QString &) { return false; }, false, why);
    if (session->runsOwnStatements())
        return AccessVerdict::Allow;
    const remote::SessionUser user = session->user();
    return WriteRule::Judge(
        access, [&user](const QString &key, const QString &action) { return UserRights::Allows(user, key, action); },
        UserRights::MayEditUsers(user), why);
}

int SecurityTableGuard::rulesKey() const
{
    // The verdicts follow the bound user's rights and whether the server's
    // own method or a client's SQL runs the statement.
    const std::shared_ptr<const remote::Session> session = m_session.lock();
    if (!session)
        return 0;
    return session->userBindings() * 2 + (session->runsOwnStatements() ? 1 : 0);
}

bool SecurityTableGuard::mayEditUsers() const
{
    const std::shared_ptr<const remote::Session> session = m_session.lock();
    return session && UserRights::MayEditUsers(session->user());
}

void SecurityTableGuard::InstallOn(remote::ServerClassRegistry &registry)
{
    registry.addDatabaseSetup([](remote::Session &session, sql::SqlConnection &connection) {
        connection.setAccessGuard(std::make_shared<SecurityTableGuard>(session.weak_from_this()));
    });
}
