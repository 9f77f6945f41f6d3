// TUserSecurity: the session class for logging in, users and rights. Its
// Login_User binds the session to the user it checks, together with the
// user's six administrative rights and screen rights as they stand at that
// moment; a second Login_User binds again, and one that fails leaves the
// session without a user. Only a bound session may call
// anything but GetVersion, Login_User and ErrorMessage, and the server's
// rights checks ask the bound values.
//
// Failed checks (Login_User and IsAccountValid alike) are counted: the third
// in a session drops its user and closes the session once its answer is sent,
// and repeated failures of one name from one address, or of many names from
// one address, are answered more and more slowly (LoginThrottle), the answer
// delayed without holding a thread; failures from elsewhere never hold up a
// login.
//
// The security methods' own statements are trusted; every other statement
// of the session meets the security tables' guard (SecurityTableGuard),
// which publishing the class puts on each session's connection.
//
// The account check is replaceable: by default a user (a secUsers row with a
// group, Parent_id above 0) logs in when the password matches the stored
// salted hash; a group never does.
#pragma once

#include "platform/remote/ServerClass.h"
#include "platform/remote/Session.h"
#include "server/security/LoginThrottle.h"

#include <QString>
#include <functional>

class TvelAdoConnection;
class UserAccounts;

class TUserSecurity : public remote::ServerClass
{
public:
    // Answers true when the name and password are right and then fills *user
    // with the id, name and bound rights (UserRights::Bind) of the account.
    using AccountCheck = std::function<bool(TvelAdoConnection &conn, const QString &name, const QString &password,
                                            remote::SessionUser *user)>;

    // Adds the class "TUserSecurity" with its methods to the registry.
    static void Publish(remote::ServerClassRegistry &registry);
    // Replaces the account check of every session (nullptr restores the default).
    static void SetAccountCheck(AccountCheck check);
    // The default check against table secUsers.
    static bool CheckStoredAccount(TvelAdoConnection &conn, const QString &name, const QString &password,
                                   remote::SessionUser *user);

    ~TUserSecurity() override;

    void Login_User(remote::Call &call);
    void IsAccountValid(remote::Call &call);
    void ErrorMessage(remote::Call &call);
    // Account methods (UserSecurityAccounts.cpp).
    void GetAccountInfo(remote::Call &call);
    void IsUserNameValid(remote::Call &call);
    void CanDeleteUser(remote::Call &call);
    void GetUserMainPerm(remote::Call &call);
    void CLearUserLog(remote::Call &call);
    void GetUserInfo(remote::Call &call);
    void UpdateAccountInfo(remote::Call &call);
    void SetUserPassword(remote::Call &call);
    void OverrideChildrenPremissions(remote::Call &call);
    void CopyUserPermitions(remote::Call &call);

    const QString &ErrorMsg() const { return m_errorMsg; }
    // The reason a throttled login is refused, with the seconds to wait.
    static QString ThrottleText(LoginThrottle::Refusal refusal, int retryMs);

private:
    // The throttled account check shared by Login_User and IsAccountValid:
    // true and *user filled when the account is right; a failure is counted
    // and its reason kept.
    bool checkAccount(remote::Call &call, const QString &name, const QString &password, remote::SessionUser *user);
    static void PublishAccounts(remote::ServerClassInfo &spec);
    // Counts a failed check of the session; the third ends the session.
    void countFailure(remote::Call &call);
    // Keeps a reason fit for a client that has not logged in and logs the detail.
    void accountsUnreadable(const QString &why);
    // Whether the logged-in user may edit users and rights; sets the reason when not.
    bool mayEditUsers(remote::Call &call);
    template <typename F>
    void onAccounts(remote::Call &call, F &&body);
    // Notes the logout of the user this session logged in, if any.
    void loggedOut();
    QString m_errorMsg;
    int m_failedLogins = 0; // the third closes the session
    remote::SessionUser
        m_loggedIn; // the user Login_User bound, noted as logged out when another is or the session ends
};
