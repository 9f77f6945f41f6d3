// The client's logged-in user.
#include "client/shared/CurrentAccount.h"

#include "client/shared/Permissions.h"

TzSecUserInfo CurrentUser;
UserPrivilegeList UserPrivileges;

bool HasPermission(QStringView key, QStringView action)
{
    return HasPermission(UserPrivileges, key, action);
}
