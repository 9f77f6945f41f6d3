// The one rule every open procedure and every add, edit and delete check asks:
// may this user perform this action on this screen. The first rights entry
// whose key matches (case ignored) decides; its right for "Open", "Add",
// "Edit" or "Delete" (case ignored) is the answer, and any other action name
// is refused. A key that no entry lists is allowed, registered or not.
#pragma once

#include "common/SecurityTypes.h"

#include <QStringView>

bool HasPermission(const UserPrivilegeList &privileges, QStringView key, QStringView action);
