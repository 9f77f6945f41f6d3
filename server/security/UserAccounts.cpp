// Reading users, groups and rights for the security methods.
#include "server/security/UserAccounts.h"

#include "common/AdminRights.h"
#include "domain/dates/DaySql.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/PasswordHash.h"
#include "server/core/ServerCalendar.h"

// Runs a query whose first cell is a number. A failure gives -1 with the reason in m_error, and
// the callers compare so that -1 reads as "no" (== 0 and > 1 both fail). It does not clear
// m_error; each caller does that first.
qint64 UserAccounts::count(const QString &tsql, const QVariantList &params)
{
    const sql::SqlResult r = m_conn.execute(tsql, params);
    if (!r.ok) {
        m_error = r.error;
        return -1;
    }
    return r.rows.value(0).value(0).toLongLong();
}

std::optional<AccountTexts> UserAccounts::AccountInfo(qint64 userId, const QString &userName)
{
    // The column's collation compares the names, as the login does.
    return accountWhere(QStringLiteral("(User_id = ?) And (User_name = ?)"), {userId, userName}, true);
}

// Looks the user up by number alone and, unlike AccountInfo, reports the parent as 0.
std::optional<AccountTexts> UserAccounts::UserInfo(qint64 userId)
{
    return accountWhere(QStringLiteral("User_id = ?"), {userId}, false);
}

// Reads the user's row, then his rights, and turns both into the account texts. The condition is
// joined into the SQL, so it must be fixed text with a ? for each entry of `values`, in the same
// order.
std::optional<AccountTexts> UserAccounts::accountWhere(const QString &condition, const QVariantList &values,
                                                       bool withParent)
{
    m_error.clear();
    const sql::SqlResult user = m_conn.execute(
        QStringLiteral("Select User_id, User_name, Parent_id, Doctor_id, IS_Analyzes, IS_Radiology, Features "
                       "From secUsers Where ")
            + condition,
        values);
    if (!user.ok)
        m_error = user.error;
    // No result has two meanings: with m_error empty no user matched, otherwise the query failed.
    if (!user.ok || user.rows.isEmpty())
        return std::nullopt;
    const auto &row = user.rows[0];
    TzSecUserInfo info;
    info.User_id = row.value(0).toInt();
    info.User_name = row.value(1).toString();
    info.Parent_ID = withParent ? row.value(2).toInt() : 0;
    info.Doctor_id = row.value(3).toInt();
    info.IS_Analyzes = row.value(4).toBool();
    info.IS_Radiology = row.value(5).toBool();
    UnpackAdminRights(row.value(6).toInt(), info);

    // Sec_ID is the order in which UpdateAccountInfo stored the rights, so the text lists them as
    // they were saved. A user without rights rows still gets his texts, with an empty list.
    const sql::SqlResult rights =
        m_conn.execute(QStringLiteral("Select Sec_name, Features From secUsersList Where User_id = ? Order By Sec_ID"),
                       {info.User_id});
    if (!rights.ok) {
        m_error = rights.error;
        return std::nullopt;
    }
    UserPrivilegeList list;
    for (const auto &r : rights.rows) {
        // One bit for each right: 5 is 1 + 4, so the user may open the screen and edit, but not
        // add or delete.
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

// The user's own row is left out, so saving him under his present name passes. A failed query also
// answers false, and then m_error is set.
bool UserAccounts::IsUserNameValid(qint64 userId, const QString &userName)
{
    m_error.clear();
    return count(QStringLiteral("Select Count(*) From secUsers Where (User_id <> ?) And (User_name = ?)"),
                 {userId, userName})
           == 0;
}

// A root may go once no row names it as parent. For others the count takes in all users that have
// a parent, and it must be above 1 so that one remains: with 1 left the answer is false, with 2 it
// is true.
bool UserAccounts::CanDeleteUser(qint64 userId, bool isRoot)
{
    m_error.clear();
    if (isRoot)
        return count(QStringLiteral("Select Count(*) From secUsers Where Parent_id = ?"), {userId}) == 0;
    return count(QStringLiteral("Select Count(*) From secUsers Where Parent_id > 0"), {}) > 1;
}

// 0 can mean features of 0, no such user or a failed query; only the last sets m_error.
int UserAccounts::UserMainPerm(qint64 userId)
{
    m_error.clear();
    const sql::SqlResult r =
        m_conn.execute(QStringLiteral("Select Features From secUsers Where User_id = ?"), {userId});
    if (!r.ok)
        m_error = r.error;
    return r.ok && !r.rows.isEmpty() ? r.rows[0].value(0).toInt() : 0;
}

bool UserAccounts::ClearUserLog(int dateStart, int dateEnd)
{
    m_error.clear();
    // The dates are typed in the working calendar as it stands today.
    const int adjust = servercalendar::ReadWorkingCalendar(m_conn).iHijriAdjust;
    // Both dates are checked before anything is deleted, and 0 passes as "no date". A wrong first
    // date is refused even when the last date is 0 and nothing would be deleted.
    for (const int date : {dateStart, dateEnd})
        if (date != 0 && days::RealDay(date, adjust) == 0) {
            m_error = QStringLiteral("%1 is no day of its calendar").arg(date);
            return false;
        }
    // Up to no date is no day, as "Between x And 0" always was; a first
    // date 0 takes every earlier day.
    if (dateEnd == 0)
        return true;
    // The same adjustment serves the check above and this condition, so a date accepted there
    // means the same day here. Finding no entries to delete still counts as success.
    const sql::SqlResult r =
        m_conn.execute(QStringLiteral("Delete From secLog Where ")
                       + days::DatesSql({QStringLiteral("Log_date"), {}}, dateStart, dateEnd, adjust));
    if (!r.ok)
        m_error = r.error;
    return r.ok;
}

// Saves a user, new or existing, with his rights. All checks on the user text come before the
// transaction opens, and the commit is reached only when every statement has succeeded.
bool UserAccounts::UpdateAccountInfo(qint64 userId, const QString &userText, const QString &rightsText)
{
    m_error.clear();
    // A name holding "|" would shift every later field; it shows as a text
    // with more than the twelve fields.
    if (userText.count(QLatin1Char('|')) != 11) {
        // Twelve fields have eleven separators; a name such as "A|B" makes it twelve.
        m_error = QStringLiteral("A user text has 12 fields, and a user name may not hold \"|\"");
        return false;
    }
    TzSecUserInfo user = ReadUserText(userText);
    // The statements below bind userId, so a text made for another user would otherwise overwrite
    // this one's row.
    if (user.User_id != userId) {
        m_error = QStringLiteral("The account text names another user");
        return false;
    }
    if (user.User_name.trimmed().isEmpty() || !CanCarryInAccountText(user.User_name)) {
        m_error = QStringLiteral("A user name may not be empty or hold \"|\"");
        return false;
    }
    // A blank rights text means "leave the stored rights alone", not "take them all away".
    const bool withRights = !rightsText.trimmed().isEmpty();
    const UserPrivilegeList rights =
        withRights ? ReadRightsText(rightsText, ScreenRegistry(), false) : UserPrivilegeList();
    sql::SqlTransaction transaction(m_conn);
    if (!transaction.ok()) {
        m_error = m_conn.lastError();
        return false;
    }
    const auto run = [&](const QString &tsql, const QVariantList &params) {
        const sql::SqlResult r = m_conn.execute(tsql, params);
        if (!r.ok)
            m_error = r.error;
        return r;
    };
    // One list serves both statements below: userId comes last because it fills the Where of the
    // update and the final column of the insert. A new column must go into both statements at the
    // same place.
    const QVariantList values{user.User_name,         user.Doctor_id,        int(user.IS_Analyzes),
                              int(user.IS_Radiology), PackAdminRights(user), userId};
    const sql::SqlResult updated =
        run(QStringLiteral("Update secUsers Set User_name = ?, Doctor_id = ?, IS_Analyzes = ?, "
                           "IS_Radiology = ?, Features = ? Where User_id = ?"),
            values);
    if (!updated.ok)
        return false;
    // No row updated means that the user does not exist yet, so he is inserted. The insert names
    // no password; SetPassword stores that separately.
    if (updated.rowsAffected == 0
        && !run(QStringLiteral("Insert Into secUsers (User_name, Doctor_id, IS_Analyzes, IS_Radiology, Features, "
                               "User_id) Values (?, ?, ?, ?, ?, ?)"),
                values)
                .ok)
        return false;
    if (withRights) {
        // The rights are replaced as a whole: a screen missing from the text loses its row, and
        // Sec_ID is numbered again from 1.
        if (!run(QStringLiteral("Delete From secUsersList Where User_id = ?"), {userId}).ok)
            return false;
        int secId = 0;
        for (const auto &p : rights) {
            if (!CanCarryInAccountText(p.ScreenKey)) {
                m_error = QStringLiteral("A screen key may not hold \"|\"");
                return false;
            }
            // The weights must stay those accountWhere reads back: open, add and delete without
            // edit is 1 + 2 + 8 = 11.
            const int features = int(p.CanOperate) + 2 * int(p.CanAdd) + 4 * int(p.CanEdit) + 8 * int(p.CanDel);
            if (!run(QStringLiteral(
                         "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (?, ?, ?, ?)"),
                     {userId, ++secId, p.ScreenKey, features})
                     .ok)
                return false;
        }
    }
    QString error;
    if (!transaction.commit(&error)) {
        m_error = error;
        return false;
    }
    return true;
}

// Stores what PasswordHash::make returns, not the password itself. Blanks alone are refused, but
// blanks around a password are hashed as part of it. A row without a parent is not matched and
// ends in the "no user" refusal.
bool UserAccounts::SetPassword(qint64 userId, const QString &password)
{
    m_error.clear();
    if (password.trimmed().isEmpty()) {
        m_error = QStringLiteral("Password is empty");
        return false;
    }
    // One statement on one row: it is stored whole or not at all.
    const sql::SqlResult r =
        m_conn.execute(QStringLiteral("Update secUsers Set User_pass = ? Where (User_id = ?) And (Parent_id > 0)"),
                       {PasswordHash::make(password), userId});
    if (!r.ok) {
        m_error = r.error;
        return false;
    }
    if (r.rowsAffected != 1) {
        m_error = QStringLiteral("There is no user with the number %1").arg(userId);
        return false;
    }
    return true;
}

// Gives the direct children one features value: the one passed, or the parent's own when 0 is
// passed. A parent without children is no error.
bool UserAccounts::OverrideChildrenPremissions(qint64 parentId, int features)
{
    const int value = features != 0 ? features : UserMainPerm(parentId);
    m_error.clear();
    const sql::SqlResult r =
        m_conn.execute(QStringLiteral("Update secUsers Set Features = ? Where Parent_id = ?"), {value, parentId});
    if (!r.ok)
        m_error = r.error;
    return r.ok;
}

// Copies folder and document permissions between two users, only where both already have a row for
// the same folder and document; no rows are added.
bool UserAccounts::CopyUserPermitions(qint64 sourceUserId, qint64 destUserId)
{
    m_error.clear();
    // This tail finds the source user's row matching the row being updated. It appears three times
    // in the statement and brings its own ? each time.
    const QString source = QStringLiteral("From SecFolderDoc B Where (B.User_Id = ?) And (B.Folder_Id = "
                                          "SecFolderDoc.Folder_Id) And (B.Doc_Id = SecFolderDoc.Doc_Id)");
    // The parameters follow the text: source for each of the two Set values, then the destination,
    // then source again for Exists. Without Exists, a destination row with no counterpart would
    // have its permissions set to Null.
    const sql::SqlResult r =
        m_conn.execute(QStringLiteral("Update SecFolderDoc Set Folder_perm = (Select B.Folder_perm ") + source
                           + QStringLiteral("), Doc_Perm = (Select B.Doc_Perm ") + source
                           + QStringLiteral(") Where (User_Id = ?) And Exists (Select 1 ") + source + QLatin1Char(')'),
                       {sourceUserId, sourceUserId, destUserId, sourceUserId});
    if (!r.ok)
        m_error = r.error;
    return r.ok;
}
