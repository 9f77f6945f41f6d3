// Users, groups and their rights as the security methods read them from
// secUsers and secUsersList. Every statement binds its values, so names are
// kept exactly as typed; no answer ever carries a stored password.
#pragma once

#include "common/AccountText.h"

#include <QString>
#include <optional>

namespace sql {
class SqlConnection;
}

class UserAccounts
{
public:
    explicit UserAccounts(sql::SqlConnection &connection) : m_conn(connection) {}

    // The account texts of the user or group `userId` when its name equals
    // `userName` as the database compares names (case and Arabic marks
    // ignored, as at login); the texts carry the stored spelling. nullopt
    // when there is none or it cannot be carried in the texts.
    std::optional<AccountTexts> AccountInfo(qint64 userId, const QString &userName);
    // The account texts of the user or group with that id, its group left 0.
    std::optional<AccountTexts> UserInfo(qint64 userId);
    // Stores the user row of `userText` and, when `rightsText` is not blank,
    // replaces the user's screen rights, all in one transaction. Refused with
    // a reason when the texts name another user, the user text has not its
    // twelve fields (as when a name holds "|") or a name is empty.
    bool UpdateAccountInfo(qint64 userId, const QString &userText, const QString &rightsText);
    // Stores a new salted hash of `password` as the user's password, in one
    // transaction. Refused with a reason when the password is blank or the id
    // is not a user's (none, or a group's).
    bool SetPassword(qint64 userId, const QString &password);
    // Gives every member of the group `features`, or the group's own when 0.
    bool OverrideChildrenPremissions(qint64 parentId, int features);
    // Gives the destination user's document permissions (table SecFolderDoc)
    // the source user's on the same folder and document; false with the
    // engine's reason when the statement fails (the table is not part of this
    // system's own schema).
    bool CopyUserPermitions(qint64 sourceUserId, qint64 destUserId);
    // True when no other user or group has the name.
    bool IsUserNameValid(qint64 userId, const QString &userName);
    // A group: when it has no members. A user: unless it is the last user.
    bool CanDeleteUser(qint64 userId, bool isRoot);
    // The Features of the user or group (its six administrative rights in bits 0 to 5); 0 when none.
    int UserMainPerm(qint64 userId);
    // Removes every user's log rows of the real days from `dateStart` to
    // `dateEnd` (dates of either calendar, read with the working calendar's
    // adjustment; a first date 0 takes every earlier day, a last date 0 no
    // day); a date that is no day of its calendar is refused (error()) and
    // nothing is removed.
    bool ClearUserLog(int dateStart, int dateEnd);

    QString error() const { return m_error; }

private:
    std::optional<AccountTexts> accountWhere(const QString &condition, const QVariantList &values, bool withParent);
    qint64 count(const QString &tsql, const QVariantList &params);

    sql::SqlConnection &m_conn;
    QString m_error;
};
