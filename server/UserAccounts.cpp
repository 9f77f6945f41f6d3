// Reading users, groups and rights for the security methods.
#include "server/UserAccounts.h"

#include "client/shared/AdminRights.h"
#include "platform/sql/SqlConnection.h"

// Answers questions about users and their rights from secUsers and secUsersList. The public
// methods other than UserName clear m_error first and leave the database's message there on
// failure. A failed count gives -1, which makes the "== 0" and "> 1" tests below come out false,
// so a name or a deletion is not approved on an error.
qint64 UserAccounts::count(const QString &tsql, const QVariantList &params)
{
    const sql::SqlResult r = m_conn.execute(tsql, params);
    if (!r.ok) {
        m_error = r.error;
        return -1;
    }
    return r.rows.value(0).value(0).toLongLong();
}

std::optional<AccountTexts> UserAccounts::AccountInfo(const QString &userName)
{
    m_error.clear();
    const sql::SqlResult user = m_conn.execute(
        QStringLiteral("Select User_id, User_name, Parent_id, Doctor_id, IS_Analyzes, IS_Radiology, Features "
                       "From secUsers Where User_name = ?"),
        {userName});
    if (!user.ok)
        m_error = user.error;
    // An empty result with m_error empty means there is no such user; with a message it means the
    // query failed.
    if (!user.ok || user.rows.isEmpty())
        return std::nullopt;
    const auto &row = user.rows[0];
    TzSecUserInfo info;
    info.User_id = row.value(0).toInt();
    info.User_name = row.value(1).toString();
    info.Parent_ID = row.value(2).toInt();
    info.Doctor_id = row.value(3).toInt();
    info.IS_Analyzes = row.value(4).toBool();
    info.IS_Radiology = row.value(5).toBool();
    UnpackAdminRights(row.value(6).toInt(), info);

    const sql::SqlResult rights = m_conn.execute(
        QStringLiteral("Select Sec_name, Features From secUsersList Where User_id = ? Order By Sec_ID"), {info.User_id});
    if (!rights.ok) {
        m_error = rights.error;
        return std::nullopt;
    }
    UserPrivilegeList list;
    for (const auto &r : rights.rows) {
        // Each right is one bit: 5 is 1 + 4, so the user may operate and edit but not add or
        // delete.
        const int bits = r.value(1).toInt();
        TzSecUsersFormPreviliges p;
        p.ScreenKey = r.value(0).toString();
        p.CanOperate = bits & 1;
        p.CanAdd = bits & 2;
        p.CanEdit = bits & 4;
        p.CanDel = bits & 8;
        list.append(p);
    }
    return UserInfoToText(info, list);
}

// The user's own row is left out, so keeping one's present name is valid.
bool UserAccounts::IsUserNameValid(qint64 userId, const QString &userName)
{
    m_error.clear();
    return count(QStringLiteral("Select Count(*) From secUsers Where (User_id <> ?) And (User_name = ?)"),
                 {userId, userName}) == 0;
}

bool UserAccounts::CanDeleteUser(qint64 userId, bool isRoot)
{
    m_error.clear();
    // A root can go only when no user names it as parent.
    if (isRoot)
        return count(QStringLiteral("Select Count(*) From secUsers Where Parent_id = ?"), {userId}) == 0;
    // Any other user can go only while at least two rows have a parent, so one remains; the count
    // does not look at userId.
    return count(QStringLiteral("Select Count(*) From secUsers Where Parent_id > 0"), {}) > 1;
}

int UserAccounts::UserMainPerm(qint64 userId)
{
    m_error.clear();
    const sql::SqlResult r = m_conn.execute(QStringLiteral("Select Features From secUsers Where User_id = ?"), {userId});
    if (!r.ok)
        m_error = r.error;
    // 0 can mean no rights, no such user or a failed query; only the last sets m_error.
    return r.ok && !r.rows.isEmpty() ? r.rows[0].value(0).toInt() : 0;
}

bool UserAccounts::ClearUserLog(int dateStart, int dateEnd)
{
    m_error.clear();
    // Both end dates are included, and a range without entries still succeeds.
    const sql::SqlResult r =
        m_conn.execute(QStringLiteral("Delete From secLog Where Log_date Between ? And ?"), {dateStart, dateEnd});
    if (!r.ok)
        m_error = r.error;
    return r.ok;
}

QString UserAccounts::UserName(qint64 userId)
{
    // A failed query and an unknown user both give an empty name, and m_error keeps what it held.
    const sql::SqlResult r = m_conn.execute(QStringLiteral("Select User_name From secUsers Where User_id = ?"), {userId});
    return r.ok && !r.rows.isEmpty() ? r.rows[0].value(0).toString() : QString();
}
