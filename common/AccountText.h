// The account texts: a user's identity, kind and administrative rights (the
// user text) and its per-screen rights (the rights text) as they travel
// between client and server. Both are fields joined by "|". The user text has
// 12 fields: User_id, Doctor_id, IS_Analyzes, IS_Radiology, User_name,
// Parent_ID and the six administrative rights; the rights text has five
// fields per screen entry: the key and the Open, Add, Edit and Delete rights.
// Numbers are decimal, Booleans "TRUE" or "FALSE". The screen titles and any
// password are never carried.
#pragma once

#include "common/ScreenRegistry.h"
#include "common/SecurityTypes.h"

#include <QStringView>
#include <optional>

struct AccountTexts
{
    QString userText;
    QString rightsText;
};

// False when the text holds the separator "|", which would shift every later
// field of an account text.
bool CanCarryInAccountText(QStringView field);

// Both texts of a user and its rights; nullopt when the user name or a screen
// key holds "|" (such a name cannot be carried and must be refused).
std::optional<AccountTexts> UserInfoToText(const TzSecUserInfo &user, const UserPrivilegeList &privileges);

// Reads a user text. Missing fields read as 0 or false, a number field that
// is not a whole number as 0, a Boolean is true only for "TRUE" in any
// capitals; fields beyond the twelfth are ignored.
TzSecUserInfo ReadUserText(QStringView userText);

// Reads a rights text into entries whose two titles are both the registry's
// caption of the key in the current language (empty for an unregistered key).
// A cut-short last group gives false for its missing rights; a single "|"
// after the last group is ignored. An empty text gives no entries.
UserPrivilegeList ReadRightsText(QStringView rightsText, const ScreenRegistry &registry, bool rightToLeft);

// After a login: fills `user` from the user text and replaces `privileges`.
// An empty rights text gives one entry per registry entry, in registry order,
// with its own two titles and all four rights, so such a user may do
// everything.
void LoadAccountInfo(QStringView userText, QStringView rightsText, const ScreenRegistry &registry, bool rightToLeft,
                     TzSecUserInfo &user, UserPrivilegeList &privileges);
