// The rights of a logged-in user as the server checks them: its six
// administrative rights (secUsers.Features) and its screen rights
// (secUsersList), read once when the user logs in and bound to the session
// with the user. Every check asks the bound values through the same rule the
// client uses (a key that no entry lists is allowed); a later change to the
// tables counts from the user's next login.
#pragma once

#include "common/SecurityTypes.h"

#include <QString>

namespace remote {
struct SessionUser;
}
namespace sql {
class SqlConnection;
}

namespace UserRights {

// The screen key that guards vouchers of a type (0 collecting .. 4 draw);
// "" for any other type, which no right guards.
QString VoucherScreenKey(int transType);
// The screen key of the invoice editor of a bill type (1 cash, 2 company),
// plain or periodic; "" for any other bill type.
QString InvoiceScreenKey(int billType, bool periodic);
// The screen key of the ledger rebuild.
QString RecalcScreenKey();
// The user's rights on each screen; false and *error when they cannot be read.
bool Load(sql::SqlConnection &conn, qint64 userId, UserPrivilegeList *rights, QString *error);
// Reads the administrative and screen rights of user->id and binds them to
// *user; false and *error when they cannot be read (the user then holds none).
bool Bind(sql::SqlConnection &conn, remote::SessionUser *user, QString *error);
// Binds the given rights to *user without reading anything.
void BindValues(remote::SessionUser *user, int features, const UserPrivilegeList &rights);
// The bound Features (bits 0 to 5: the six administrative rights); 0 when none are bound.
int AdminFeatures(const remote::SessionUser &user);
// Whether the bound administrative rights allow editing users and rights:
// "Edit permissions" or "Add/edit user".
bool MayEditUsers(const remote::SessionUser &user);
// The bound screen rights.
UserPrivilegeList ScreenRights(const remote::SessionUser &user);
// Whether the user may perform `action` ("Open", "Add", "Edit", "Delete") on
// `key` by its bound rights; a user whose rights were never bound may do
// nothing guarded.
bool Allows(const remote::SessionUser &user, const QString &key, const QString &action);

} // namespace UserRights
