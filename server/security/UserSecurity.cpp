// TUserSecurity: login and the binding of a session to its user.
#include "server/security/UserSecurity.h"

#include "server/core/ActivityLog.h"

#include "common/ProgramLog.h"
#include "platform/remote/Call.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/WriteGate.h"
#include "server/security/LoginThrottle.h"
#include "server/security/PasswordChecks.h"
#include "server/security/PasswordHash.h"
#include "server/security/AdjustBounds.h"
#include "server/security/PatientFigures.h"
#include "server/security/RowWriteGuard.h"
#include "server/security/SecurityTableGuard.h"
#include "server/security/UserRights.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QMutex>

using remote::Call;

namespace {

QMutex checkMutex;
// How long a login waits to write its password hash made anew.
constexpr int RehashWaitMs = 100;
TUserSecurity::AccountCheck accountCheck;

TUserSecurity::AccountCheck currentCheck()
{
    QMutexLocker lock(&checkMutex);
    return accountCheck ? accountCheck : TUserSecurity::AccountCheck(&TUserSecurity::CheckStoredAccount);
}

} // namespace

void TUserSecurity::SetAccountCheck(AccountCheck check)
{
    QMutexLocker lock(&checkMutex);
    accountCheck = std::move(check);
}

bool TUserSecurity::CheckStoredAccount(TvelAdoConnection &conn, const QString &name, const QString &password,
                                       remote::SessionUser *user)
{
    const std::optional<sql::SqlResult> rows =
        conn.OpenRecordSet(QStringLiteral("Select User_id, User_name, User_pass From secUsers Where (User_name = ?) "
                                          "and (Parent_Id > 0)"),
                           true, {name});
    if (!rows || rows->rows.isEmpty()) {
        // A name without an account costs as much as a wrong password.
        PasswordHash::verify(password, QString());
        return false;
    }
    const QVector<QVariant> &row = rows->rows.first();
    const QString stored = row.value(2).toString();
    if (!PasswordHash::verify(password, stored))
        return false;
    remote::SessionUser found;
    found.id = row.value(0).toLongLong();
    found.name = row.value(1).toString();
    QString error;
    if (PasswordHash::needsRehash(stored)) {
        // Made anew at today's count; a password changed meanwhile is left as
        // it is. The login waits for no other writer for it: when the
        // database's writes are busy, it is made at a later login.
        const sql::SqlConnection::WriteWaitScope briefly(*conn.Connection(), RehashWaitMs);
        const sql::SqlResult r = conn.Connection()->execute(
            QStringLiteral("Update secUsers Set User_pass = ? Where (User_id = ?) And (User_pass = ?)"),
            {PasswordHash::make(password), found.id, stored});
        if (!r.ok)
            AppendLog(QStringLiteral("Login_User: the password hash of user %1 stays as it was: %2")
                          .arg(found.id)
                          .arg(r.error));
    }
    if (!UserRights::Bind(*conn.Connection(), &found, &error)) {
        AppendLog(QStringLiteral("Login_User:") + error);
        return false;
    }
    *user = found;
    return true;
}

bool TUserSecurity::checkAccount(Call &call, const QString &name, const QString &password, remote::SessionUser *user)
{
    if (m_failedLogins >= LoginThrottle::SessionLimit) {
        m_errorMsg = QStringLiteral("Too many failed logins: connect again");
        return false;
    }
    const LoginThrottle::Check check{call.session().peerAddress(), name};
    int delayMs = 0, retryMs = 0;
    bool suspect = false, known = false;
    const LoginThrottle::Refusal refusal = LoginThrottle::instance().begin(check, &delayMs, &retryMs, &suspect, &known);
    if (refusal != LoginThrottle::Refusal::None) {
        m_errorMsg = ThrottleText(refusal, retryMs);
        // Answered after a short wait, so that a client repeating refused
        // logins costs the server little.
        call.session().delayAnswer(qMin(retryMs, LoginThrottle::RefusalWaitMs));
        countFailure(call);
        return false;
    }
    // A login of a name from an address it logged in from takes the next
    // place, one with failures waits behind every other, and in each rank
    // the name with the fewest checks running goes first; when too many of
    // its kind wait, it is refused unchecked as the budget refuses.
    const PasswordChecks::Turn place(PasswordChecks::instance(),
                                     known     ? PasswordChecks::Standing::Known
                                     : suspect ? PasswordChecks::Standing::Suspect
                                               : PasswordChecks::Standing::New,
                                     LoginThrottle::key(name));
    if (!place.taken()) {
        LoginThrottle::instance().abandoned(check);
        m_errorMsg = suspect ? ThrottleText(LoginThrottle::Refusal::Budget, 1000)
                             : QStringLiteral("The server is checking many logins: try again in 1 seconds");
        call.session().delayAnswer(LoginThrottle::RefusalWaitMs);
        countFailure(call);
        return false;
    }
    // A session's database connection, with the guards and triggers put on
    // it, is opened only now: a login refused above costs no connection, and
    // at most one connection a place is being opened at once, so that a
    // flood of new sessions never holds the opening of the one whose login
    // has the next place.
    QString error;
    sql::SqlConnection *db = call.session().database(&error);
    if (!db) {
        LoginThrottle::instance().abandoned(check);
        // The database's files failed the server: the call fails with why,
        // which the client shows as it stands (not a refused password).
        if (sql::WriteGate::isFaultText(error)) {
            m_errorMsg = error;
            call.fail(error);
            return false;
        }
        accountsUnreadable(error);
        return false;
    }
    // The answer waits, whatever it is; no thread waits with it.
    call.session().delayAnswer(delayMs);
    // The check of a login from an unknown address, or with failures, yields
    // the processors to the rest of the server.
    const PasswordHash::LowPriorityScope lowered(!known);
    sql::SqlConnection::TrustedScope trusted(*db);
    TvelAdoConnection conn;
    conn.Attach(std::shared_ptr<sql::SqlConnection>(std::shared_ptr<void>(), db));
    if (!currentCheck()(conn, name, password, user)) {
        if (!conn.ErrorMessage().isEmpty())
            accountsUnreadable(conn.ErrorMessage());
        LoginThrottle::instance().failed(check);
        countFailure(call);
        return false;
    }
    LoginThrottle::instance().succeeded(check);
    return true;
}

QString TUserSecurity::ThrottleText(LoginThrottle::Refusal refusal, int retryMs)
{
    const int seconds = qMax(1, (retryMs + 999) / 1000);
    switch (refusal) {
    case LoginThrottle::Refusal::SameLogin:
        return QStringLiteral("Another login of this name is being checked: try again in %1 seconds").arg(seconds);
    default:
        return QStringLiteral("The server is checking many failed logins: try again in %1 seconds").arg(seconds);
    }
}

void TUserSecurity::countFailure(Call &call)
{
    // A session made for this login alone is not kept after it (HTTP).
    call.session().discardIfNew();
    if (++m_failedLogins >= LoginThrottle::SessionLimit) {
        // This answer still reaches the client; then the connection ends.
        call.session().unbindUser();
        call.session().closeAfterAnswer();
    }
}

void TUserSecurity::accountsUnreadable(const QString &why)
{
    // Callable before login: the client is told no statement, file or path.
    m_errorMsg = QStringLiteral("The user accounts cannot be read: see the server's log");
    AppendLog(QStringLiteral("Login_User:") + why);
}

void TUserSecurity::Login_User(Call &call)
{
    m_errorMsg.clear();
    call.setResult(false);
    const TextResult name = Vel::DecodeUrlLetters(call.argText(0));
    const TextResult password = Vel::DecodeUrlLetters(call.argText(1));
    if (!name.ok() || !password.ok()) {
        m_errorMsg = name.ok() ? password.error : name.error;
        return;
    }
    remote::SessionUser user;
    if (!checkAccount(call, name.text, password.text, &user)) {
        // Whoever tries to log in here is no longer the user logged in before.
        loggedOut();
        call.session().unbindUser();
        // The reason the client is told; a wrong name or password is told none.
        const QString why = m_errorMsg.isEmpty() ? QStringLiteral("wrong name or password") : m_errorMsg;
        ActivityLog::Note(0, QString(),
                          QStringLiteral("Login refused from %1: %2").arg(call.session().peerAddress(), why));
        return;
    }
    loggedOut();
    call.session().bindUser(user);
    m_loggedIn = user;
    ActivityLog::Note(user.id, user.name, QStringLiteral("Login from %1").arg(call.session().peerAddress()));
    call.setResult(true);
}

TUserSecurity::~TUserSecurity()
{
    // The session ends: its user, if any, leaves with it.
    loggedOut();
}

void TUserSecurity::loggedOut()
{
    if (m_loggedIn.id > 0)
        ActivityLog::Note(m_loggedIn.id, m_loggedIn.name, QStringLiteral("Logout"));
    m_loggedIn = {};
}

void TUserSecurity::IsAccountValid(Call &call)
{
    m_errorMsg.clear();
    remote::SessionUser user;
    call.setResult(checkAccount(call, call.argText(0), call.argText(1), &user));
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
    spec.method(QStringLiteral("Login_User"), {in(T), in(T)}, remote::ValueType::Boolean, &TUserSecurity::Login_User,
                Access::BeforeLogin)
        .method(QStringLiteral("IsAccountValid"), {in(T), in(T)}, remote::ValueType::Boolean,
                &TUserSecurity::IsAccountValid)
        .method(QStringLiteral("ErrorMessage"), {}, T, &TUserSecurity::ErrorMessage, Access::BeforeLogin,
                remote::Work::Quick);
    PublishAccounts(spec);
    registry.add(std::move(spec));
    SecurityTableGuard::InstallOn(registry);
    PatientFigures::InstallOn(registry);
    AdjustBounds::InstallOn(registry);
    RowWriteGuard::InstallOn(registry);
}
