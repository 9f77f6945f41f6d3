// TUserSecurityClient: the client's typed proxy of the server class
// TUserSecurity. Texts pass as the caller gives them (the login sends both
// texts in the URL-then-letter-pair form); the two out texts of the account
// queries come back as the server sends them. A call that fails raises
// RemoteCallError.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace remote {
class RemoteConnection;
}

class TUserSecurityClient
{
public:
    explicit TUserSecurityClient(remote::RemoteConnection &connection) : m_connection(connection) {}

    bool IsUserNameValid(int userId, const QString &userName);
    void GetAccountInfo(const QString &userName, QString *userGrPerm, QString *userScrPerm);
    void GetUserInfo(int userId, QString *userGrPerm, QString *userScrPerm);
    bool UpdateAccountInfo(int userId, const QString &userPrivilege, const QString &userScrPerm);
    bool SetUserPassword(int userId, const QString &newPassword);
    bool CanDeleteUser(int userId, bool isRoot);
    bool CLearUserLog(int userId, int dateStart, int dateEnd);
    bool Login_User(const QString &userName, const QString &password);
    bool OverrideChildrenPremissions(int parentId, int features);

private:
    bool callBool(const char *method, const QVariantList &params);

    remote::RemoteConnection &m_connection;
};
