// Rules of the users-and-groups screens.
#include "client/admin/SecUserRules.h"

PasswordEntry CheckPasswordEntry(bool newUser, const QString &password, const QString &confirmation)
{
    if (password != confirmation)
        return PasswordEntry::Mismatch;
    if (password.isEmpty())
        return newUser ? PasswordEntry::Missing : PasswordEntry::Keep;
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
    if (userNode)
        items.log = currentUser.CanViewUserLog;
    else
        items.addGroup = items.addUser = true;
    return items;
}

UserPrivilegeList RightsForEditor(const UserPrivilegeList &rights, const ScreenRegistry &registry)
{
    if (!rights.isEmpty())
        return rights;
    UserPrivilegeList all;
    for (const TScreen_List &screen : registry.entries())
        all.append(TzSecUsersFormPreviliges{screen.Key, screen.ScreenNameA, screen.ScreenNameE, true, true, true, true});
    return all;
}
