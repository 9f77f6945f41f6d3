// The client's logged-in user and that user's screen rights: all zero and
// empty until the first login, replaced as a whole at each successful login.
// Used on the user-interface thread only. The server links this unit but
// never fills them; its sessions keep their own user.
#pragma once

#include "common/SecurityTypes.h"

#include <QStringView>

extern TzSecUserInfo CurrentUser;
extern UserPrivilegeList UserPrivileges;

// The rights rule against the logged-in user's rights.
bool HasPermission(QStringView key, QStringView action);

// After a successful login or a change of user: fills `user` (the login
// passes CurrentUser) from the account texts and replaces UserPrivileges,
// with titles from the client's screen registry in the current language.
void LoadAccountInfo(QStringView userText, QStringView rightsText, TzSecUserInfo &user);
