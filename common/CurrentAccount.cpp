// The client's logged-in user.
#include "common/CurrentAccount.h"

#include "common/AccountText.h"
#include "common/Permissions.h"
#include "common/ScreenRegistry.h"
#include "toolkit/core/VelLanguage.h"

TzSecUserInfo CurrentUser;
UserPrivilegeList UserPrivileges;

bool HasPermission(QStringView key, QStringView action)
{
    // Calls the overload that takes the rights list, so the rule itself is not repeated here.
    return HasPermission(UserPrivileges, key, action);
}

void LoadAccountInfo(QStringView userText, QStringView rightsText, TzSecUserInfo &user)
{
    // UserPrivileges is replaced whichever object `user` refers to, not only for CurrentUser.
    LoadAccountInfo(userText, rightsText, ScreenList(), Vel::AppRightToLeft(), user, UserPrivileges);
}
