// The decisions of the users-and-groups screens that need no widget and no
// server: what a pair of password boxes asks for, whether a user or group
// name can be stored, which task-menu items a node offers, the screen rights
// the user editor shows, and the stored form of a new password.
//
// Passwords are never read back from the server: the editor's boxes start
// empty, and leaving both empty keeps an existing user's password. A new
// password is stored as a salted PBKDF2-HMAC-SHA256 hash in the server's
// format "pbkdf2$<iterations>$<salt>$<hash>" (Base64), so the plain text never
// leaves the workstation.
#pragma once

#include "common/ScreenRegistry.h"
#include "common/SecurityTypes.h"

#include <QString>
#include <array>

enum class PasswordEntry {
    Keep, // both boxes empty on an existing user: the stored password stays
    Set, // a new password, confirmed
    Missing, // a new user without a password, or a password of blanks only
    Mismatch, // the confirmation differs
};

PasswordEntry CheckPasswordEntry(bool newUser, const QString &password, const QString &confirmation);

enum class AccountName {
    Valid,
    Blank, // empty or blanks only
    HoldsSeparator, // holds "|", which the account texts cannot carry
};

AccountName CheckAccountName(const QString &name);

// The items of the task menu on a node of the users-and-groups tree.
struct TaskMenuItems
{
    bool addGroup = false;
    bool addUser = false;
    bool remove = false;
    bool modify = false;
    bool log = false;

    friend bool operator==(const TaskMenuItems &, const TaskMenuItems &) = default;
};

// A user node offers Delete, Modify and (with the view-user-log right) Log;
// a group node Add group, Add user, Delete and Modify.
TaskMenuItems TaskMenuFor(bool userNode, const TzSecUsersPreviliges &currentUser);

// The screen rights the user editor lists for a stored user: his own, or,
// when he has none (and so, by the rights rule, may do everything), every
// registered screen with all four rights and the registry's own two titles.
UserPrivilegeList RightsForEditor(const UserPrivilegeList &rights, const ScreenRegistry &registry);
// The screen rights a new user starts with: his group's. Every registered
// screen is listed, with the group's four rights where the group has a row
// for it and all four where it has none (the rights rule grants a screen
// without a row, so a group without rows holds every right); a row of the
// group for a screen not registered here follows as it is. His
// administrative rights are the group's Features.
UserPrivilegeList NewUserRights(const UserPrivilegeList &groupRights, const ScreenRegistry &registry);
// The screen rights a new group starts with: every registered screen listed
// with no right ticked, so that it holds none (a group saved without rows
// would hold every right), and no administrative right
// (AdminRightBits::NewGroupFeatures).
UserPrivilegeList NewGroupRights(const ScreenRegistry &registry);
// The four "All" boxes (open, add, edit, delete) as the grid holds them: each
// ticked when every listed screen has that right, none for an empty list.
std::array<bool, 4> RightsOnAll(const UserPrivilegeList &rights);

// The screens' queries. The password column stays on the server: every group
// and user of the tree; one group's row; one user's row; the active doctors a
// user may be linked to; the user log's rows of `userId` from `from` on and up
// to `to`, both days included, a bound of 0 left out, oldest first (the
// bounds read with `adjust` and taking the rows of their real days in either
// calendar).
QString SecTreeSql();
QString GroupRowSql(int groupId);
QString UserRowSql(int userId);
QString ActiveDoctorsSql();
QString UserLogSearchSql(int userId, int from, int to, int adjust);
