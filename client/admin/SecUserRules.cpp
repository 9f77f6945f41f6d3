// Rules of the users-and-groups screens.
#include "client/admin/SecUserRules.h"

#include "domain/dates/DaySql.h"

#include <QSet>
#include <algorithm>

// Each function here works from its arguments alone and returns a verdict, a list or SQL text for
// the caller to act on; no state is shared between calls. The list builders walk
// registry.entries(), so their rows follow the registry's order. One rule ties them together: an
// empty rights list means full rights, so RightsForEditor and NewUserRights spell it out as ticked
// rows, while NewGroupRights must write explicit refusals.
PasswordEntry CheckPasswordEntry(bool newUser, const QString &password, const QString &confirmation)
{
    // Compared first and exactly, so a filled password box with an empty confirmation is a
    // mismatch, not a request to keep the old password.
    if (password != confirmation)
        return PasswordEntry::Mismatch;
    if (password.isEmpty())
        return newUser ? PasswordEntry::Missing : PasswordEntry::Keep;
    // Trimming serves this test only; blanks around a real password count as part of it.
    if (password.trimmed().isEmpty())
        return PasswordEntry::Missing;
    return PasswordEntry::Set;
}

AccountName CheckAccountName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return AccountName::Blank;
    if (name.contains(QLatin1Char('|')))
        return AccountName::HoldsSeparator;
    return AccountName::Valid;
}

TaskMenuItems TaskMenuFor(bool userNode, const TzSecUsersPreviliges &currentUser)
{
    TaskMenuItems items;
    items.remove = true;
    items.modify = true;
    // The flags left alone stay false from the struct's defaults, so a group node has no log item
    // whatever the user's rights.
    if (userNode)
        items.log = currentUser.CanViewUserLog;
    else
        items.addGroup = items.addUser = true;
    return items;
}

UserPrivilegeList RightsForEditor(const UserPrivilegeList &rights, const ScreenRegistry &registry)
{
    // A single row is enough for the list to be returned as it is; unlisted screens are not added.
    if (!rights.isEmpty())
        return rights;
    UserPrivilegeList all;
    for (const TScreen_List &screen : registry.entries())
        all.append(
            TzSecUsersFormPreviliges{screen.Key, screen.ScreenNameA, screen.ScreenNameE, true, true, true, true});
    return all;
}

UserPrivilegeList NewUserRights(const UserPrivilegeList &groupRights, const ScreenRegistry &registry)
{
    UserPrivilegeList rights;
    QSet<QString> listed;
    for (const TScreen_List &screen : registry.entries()) {
        // Keys are compared in lower case on both sides, so a difference in case neither loses a
        // group's right nor lists a screen twice.
        const QString key = screen.Key.toLower();
        listed.insert(key);
        const auto held = std::find_if(groupRights.begin(), groupRights.end(),
                                       [&](const TzSecUsersFormPreviliges &r) { return r.ScreenKey.toLower() == key; });
        // Starts fully ticked and is narrowed only by a row of the group. With screens A and B
        // registered and group rows for B (open only) and C, the result is A with all four, B with
        // open only, then C unchanged.
        TzSecUsersFormPreviliges right{screen.Key, screen.ScreenNameA, screen.ScreenNameE, true, true, true, true};
        if (held != groupRights.end()) {
            right.CanOperate = held->CanOperate;
            right.CanAdd = held->CanAdd;
            right.CanEdit = held->CanEdit;
            right.CanDel = held->CanDel;
        }
        rights.append(right);
    }
    for (const TzSecUsersFormPreviliges &r : groupRights)
        if (!listed.contains(r.ScreenKey.toLower()))
            rights.append(r);
    return rights;
}

UserPrivilegeList NewGroupRights(const ScreenRegistry &registry)
{
    // An empty list would not do here, as RightsForEditor would show it with every right ticked.
    UserPrivilegeList none;
    for (const TScreen_List &screen : registry.entries())
        none.append(
            TzSecUsersFormPreviliges{screen.Key, screen.ScreenNameA, screen.ScreenNameE, false, false, false, false});
    return none;
}

std::array<bool, 4> RightsOnAll(const UserPrivilegeList &rights)
{
    // Seeded with false for an empty list, since the loop can only clear a flag and would
    // otherwise leave all four ticked.
    std::array<bool, 4> all{!rights.isEmpty(), !rights.isEmpty(), !rights.isEmpty(), !rights.isEmpty()};
    for (const TzSecUsersFormPreviliges &p : rights) {
        all[0] = all[0] && p.CanOperate;
        all[1] = all[1] && p.CanAdd;
        all[2] = all[2] && p.CanEdit;
        all[3] = all[3] && p.CanDel;
    }
    return all;
}

QString SecTreeSql()
{
    return QStringLiteral("Select User_id, Parent_id, User_name, Features From secUsers Where User_ID > 0");
}

QString GroupRowSql(int groupId)
{
    return QStringLiteral("Select User_id, Parent_id, User_name, Features From [secUsers] Where User_ID = %1")
        .arg(groupId);
}

QString UserRowSql(int userId)
{
    return QStringLiteral("Select User_id, Parent_id, User_name, Features, Expires, Expire_date, Expired, "
                          "Phone, Email, Doctor_id, IS_Analyzes, IS_Radiology From [secUsers] "
                          "Where User_ID = %1")
        .arg(userId);
}

QString ActiveDoctorsSql()
{
    return QStringLiteral("Select Doctor_id, Name_a, Name_e From [Doctors] Where Is_active = 1 "
                          "Order By Doctor_id");
}

QString UserLogSearchSql(int userId, int from, int to, int adjust)
{
    QString where = QStringLiteral("([secLog].[User_id] = %1)").arg(userId);
    const days::DateColumn logDate{QStringLiteral("[secLog].[Log_date]"), {}};
    // An empty range text means no date condition, and then no And may be appended.
    const QString range = days::DatesSql(logDate, from, to, adjust);
    if (!range.isEmpty())
        where += QStringLiteral(" And ") + range;
    // The inner join leaves out log rows whose user no longer has a row in secUsers.
    return QStringLiteral("Select [secLog].[Log_date], [secLog].[Log_time], [secLog].[User_id], [secLog].[OP_Remarks], "
                          "[secLog].[Sec_ID], [secUsers].[User_name] From [secLog] Inner Join secUsers On "
                          "(secLog.User_id = secUsers.User_id) Where ")
           + where + QStringLiteral(" Order By ") + days::RealDaySql(logDate) + QStringLiteral(", [secLog].[Log_time]");
}
