// TUserSecurity: login and the binding of a session to its user.
#include "UserSecurity.h"

#include "client/shared/SqlText.h"
#include "platform/remote/Call.h"
#include "server/LoginThrottle.h"
#include "server/PasswordHash.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QMutex>
#include <QThread>

using remote::Call;

namespace {

// Logs a user in and binds the session to that user. Login_User decodes the name and password,
// waits as the throttle asks, runs the current account check and binds on success; a refusal
// leaves its reason in m_errorMsg, which the client fetches with ErrorMessage. The check can be
// replaced at run time, and this mutex covers its reading and replacing.
QMutex checkMutex;
TUserSecurity::AccountCheck accountCheck;

TUserSecurity::AccountCheck currentCheck()
{
    QMutexLocker lock(&checkMutex);
    // Returns a copy, so the check itself runs without the lock and may be replaced meanwhile.
    return accountCheck ? accountCheck : TUserSecurity::AccountCheck(&TUserSecurity::CheckStoredAccount);
}

} // namespace

void TUserSecurity::SetAccountCheck(AccountCheck check)
{
    QMutexLocker lock(&checkMutex);
    accountCheck = std::move(check);
}

// Only rows with a Parent_Id above 0 can log in. The caller's user is filled in after the password
// has been verified, so a refusal leaves it unchanged.
bool TUserSecurity::CheckStoredAccount(TvelAdoConnection &conn, const QString &name, const QString &password,
                                       remote::SessionUser *user)
{
    const std::optional<sql::SqlResult> rows = conn.OpenRecordSet(
        QStringLiteral("Select User_id, User_name, User_pass From secUsers Where (User_name = ")
        + SqlText::quoted(name) + QStringLiteral(") and (Parent_Id > 0)"));
    if (!rows || rows->rows.isEmpty())
        return false;
    const QVector<QVariant> &row = rows->rows.first();
    if (!PasswordHash::verify(password, row.value(2).toString()))
        return false;
    user->id = row.value(0).toLongLong();
    user->name = row.value(1).toString();
    return true;
}

void TUserSecurity::Login_User(Call &call)
{
    // The old message is cleared and the result set to false first, so each early return below
    // needs to set only its reason.
    m_errorMsg.clear();
    call.setResult(false);
    const TextResult name = Vel::DecodeUrlLetters(call.argText(0));
    const TextResult password = Vel::DecodeUrlLetters(call.argText(1));
    if (!name.ok() || !password.ok()) {
        m_errorMsg = name.ok() ? password.error : name.error;
        return;
    }
    QString error;
    sql::SqlConnection *db = call.session().database(&error);
    if (!db) {
        m_errorMsg = error;
        return;
    }
    // Tested before the delay and the check, so a session at its limit costs neither.
    if (m_failedLogins >= LoginThrottle::SessionLimit) {
        m_errorMsg = QStringLiteral("Too many failed logins: connect again");
        return;
    }
    QThread::msleep(ulong(LoginThrottle::instance().delayMs(name.text)));
    TvelAdoConnection conn;
    // The shared pointer has no owner behind it, so conn uses the session's connection without
    // deleting it at the end.
    conn.Attach(std::shared_ptr<sql::SqlConnection>(std::shared_ptr<void>(), db));
    remote::SessionUser user;
    if (!currentCheck()(conn, name.text, password.text, &user)) {
        m_errorMsg = conn.ErrorMessage();
        LoginThrottle::instance().failed(name.text);
        // The failure that reaches the limit also ends a login made earlier in this session.
        if (++m_failedLogins >= LoginThrottle::SessionLimit)
            call.session().unbindUser();
        return;
    }
    LoginThrottle::instance().succeeded(name.text);
    call.session().bindUser(user);
    call.setResult(true);
}

void TUserSecurity::ErrorMessage(Call &call)
{
    call.setResult(m_errorMsg);
}

void TUserSecurity::Publish(remote::ServerClassRegistry &registry)
{
    using remote::Access;
    using remote::in;
    const auto T = remote::ValueType::Text;
    auto spec = remote::ServerClassInfo::of<TUserSecurity>(QStringLiteral("TUserSecurity"));
    // Both methods are open before login, since a client has to log in and read why it was refused
    // while no user is bound.
    spec.method(QStringLiteral("Login_User"), {in(T), in(T)}, remote::ValueType::Boolean, &TUserSecurity::Login_User,
                Access::BeforeLogin)
        .method(QStringLiteral("ErrorMessage"), {}, T, &TUserSecurity::ErrorMessage, Access::BeforeLogin);
    // The account methods must join the spec before it is moved into the registry.
    PublishAccounts(spec);
    registry.add(std::move(spec));
}
