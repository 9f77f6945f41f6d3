// The TUserSecurity proxy: wire names "TUserSecurity.<method>"; out texts
// are read back by position after the in parameters.
#include "UserSecurityClient.h"

#include "ProxyCall.h"

namespace {

const QString prefix = QStringLiteral("TUserSecurity.");

// The two out texts of an account query, read by position.
void readTwoOuts(const remote::CallResult &r, QString *first, QString *second)
{
    // Either pointer may be null when the caller wants only one text. value() gives an empty
    // variant for a position the answer lacks, so a short answer yields an empty text instead of
    // an access outside the list.
    if (first)
        *first = r.out.value(0).toString();
    if (second)
        *second = r.out.value(1).toString();
}

} // namespace

// Shared path of the methods that answer yes or no: it puts the class prefix before the method
// name and passes the parameters in the order given. An empty result converts to false, while a
// failed call raises and returns nothing.
bool TUserSecurityClient::callBool(const char *method, const QVariantList &params)
{
    return proxy::invoke(m_connection, prefix + QLatin1String(method), params).result.toBool();
}

bool TUserSecurityClient::IsUserNameValid(int userId, const QString &userName)
{
    return callBool("IsUserNameValid", {userId, userName});
}

void TUserSecurityClient::GetAccountInfo(const QString &userName, QString *userGrPerm, QString *userScrPerm)
{
    // The two empty variants hold the places of the out parameters, so the call carries three
    // parameters in all. The outs are counted on their own: the group text is out 0, the screen
    // text out 1, whatever stands before them.
    readTwoOuts(
        proxy::invoke(m_connection, prefix + QStringLiteral("GetAccountInfo"), {userName, QVariant(), QVariant()}),
        userGrPerm, userScrPerm);
}

void TUserSecurityClient::GetUserInfo(int userId, QString *userGrPerm, QString *userScrPerm)
{
    readTwoOuts(proxy::invoke(m_connection, prefix + QStringLiteral("GetUserInfo"), {userId, QVariant(), QVariant()}),
                userGrPerm, userScrPerm);
}

bool TUserSecurityClient::UpdateAccountInfo(int userId, const QString &userPrivilege, const QString &userScrPerm)
{
    return callBool("UpdateAccountInfo", {userId, userPrivilege, userScrPerm});
}

bool TUserSecurityClient::SetUserPassword(int userId, const QString &newPassword)
{
    return callBool("SetUserPassword", {userId, newPassword});
}

bool TUserSecurityClient::CanDeleteUser(int userId, bool isRoot)
{
    return callBool("CanDeleteUser", {userId, isRoot});
}

bool TUserSecurityClient::CLearUserLog(int userId, int dateStart, int dateEnd)
{
    return callBool("CLearUserLog", {userId, dateStart, dateEnd});
}

bool TUserSecurityClient::Login_User(const QString &userName, const QString &password)
{
    return callBool("Login_User", {userName, password});
}

bool TUserSecurityClient::OverrideChildrenPremissions(int parentId, int features)
{
    return callBool("OverrideChildrenPremissions", {parentId, features});
}
