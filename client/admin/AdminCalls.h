// The administration screens' calls to the server that change accounts or
// the user log. Each answers whether it was done; a refusal or failure shows
// "Error: " and the server's reason (or the transport's) in an error box, so
// no change is ever reported as done when it was not.
#pragma once

#include <QString>

// The session's last error text of the security methods; "" when unreachable.
QString UserSecurityErrorText();

// Stores the user's row fields, administrative rights and, when the rights
// text is not blank, its screen rights (plain account texts; they travel
// encoded).
bool SaveAccountOnServer(int userId, const QString &userText, const QString &rightsText);
// Gives a new password to the user; the server stores only its salted hash.
bool StoreUserPassword(int userId, const QString &password);
// Gives every member of the group the group's administrative rights.
bool OverrideMembersRights(int groupId);
// Clears the log rows of the range.
bool ClearUserLogOnServer(int userId, int from, int to);
