// The rule on the security tables and its place on the session connections.
#include "server/SecurityTableGuard.h"

#include "platform/remote/ServerClass.h"
#include "platform/remote/Session.h"
#include "server/PasswordField.h"
#include "server/UserRights.h"

using sql::AccessVerdict;
using sql::TableAction;

namespace {

// Decides whether a table access on a session's connection is allowed, denied or blanked.
// InstallOn puts a guard on the connections the registry sets up; check then finds out whether the
// session's user may edit users and hands that to Rule, which works from its arguments alone. The
// order of the tests in Rule matters, because the first one that applies gives the verdict.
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

} // namespace

AccessVerdict SecurityTableGuard::Rule(const sql::TableAccess &access, bool mayEditUsers, QString *why)
{
    const QString noPermission = QStringLiteral("You do not have permission to do this task");
    if (!isSecurityTable(access.table)) {
        if (access.action == TableAction::CreateTrigger && !access.trusted && !mayEditUsers)
            return deny(why, noPermission);
        return AccessVerdict::Allow;
    }
    // Stands before the trusted exemption, so trusted statements are refused too. In SQLite a temp
    // table hides a main table of the same name.
    if (access.database.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0 || access.action == TableAction::Create)
        return deny(why, QStringLiteral("The name %1 belongs to a security table").arg(access.table));
    if (access.trusted)
        return AccessVerdict::Allow;
    const bool password = access.column.compare(QLatin1String("User_pass"), Qt::CaseInsensitive) == 0
        && access.table.compare(QLatin1String("secUsers"), Qt::CaseInsensitive) == 0;
    if (access.action == TableAction::Read)
        return password ? AccessVerdict::Blank : AccessVerdict::Allow;
    // Comes before the user's right is looked at, so even a user who may edit users cannot set the
    // password column by a plain Update.
    if (access.action == TableAction::Update && password)
        return deny(why, PasswordField::RefusalText());
    return mayEditUsers ? AccessVerdict::Allow : deny(why, noPermission);
}

AccessVerdict SecurityTableGuard::check(const sql::TableAccess &access, QString *why) const
{
    // Most accesses do not depend on the user: spare them the session's lock.
    const bool dependsOnUser = access.action == TableAction::CreateTrigger || isSecurityTable(access.table);
    return Rule(access, dependsOnUser && mayEditUsers(), why);
}

int SecurityTableGuard::rulesKey() const
{
    // The right to edit users is the only thing about the user that Rule depends on, so two keys
    // cover its answers.
    return mayEditUsers() ? 1 : 0;
}

bool SecurityTableGuard::mayEditUsers() const
{
    // A session that is already gone gives a null pointer here and counts as having no right.
    const std::shared_ptr<const remote::Session> session = m_session.lock();
    return session && UserRights::MayEditUsers(session->user());
}

void SecurityTableGuard::InstallOn(remote::ServerClassRegistry &registry)
{
    registry.addDatabaseSetup([](remote::Session &session, sql::SqlConnection &connection) {
        // The guard holds the session weakly and so does not keep it alive.
        connection.setAccessGuard(std::make_shared<SecurityTableGuard>(session.weak_from_this()));
    });
}
