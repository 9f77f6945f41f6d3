// The client's logged-in user.
#include "client/shared/CurrentAccount.h"

#include "client/shared/AccountText.h"
#include "client/shared/Permissions.h"
#include "client/shared/ScreenRegistry.h"
#include "toolkit/core/VelLanguage.h"

// Holds the logged-in user and the privilege list. LoadAccountInfo hands that list to the longer
// overload to be filled, and HasPermission later answers from the same list.
TzSecUserInfo CurrentUser;
UserPrivilegeList UserPrivileges;

bool HasPermission(QStringView key, QStringView action)
{
    return HasPermission(UserPrivileges, key, action);
}

void LoadAccountInfo(QStringView userText, QStringView rightsText, TzSecUserInfo &user)
{
    LoadAccountInfo(userText, rightsText, ScreenList(), Vel::AppRightToLeft(), user, UserPrivileges);
}
