// The screen rights of a logged-in user as the server checks them before a
// method that changes money: read fresh from secUsersList for the session's
// user and asked through the same rule the client uses (a key that no entry
// lists is allowed).
#pragma once

#include "client/shared/SecurityTypes.h"

#include <QString>

namespace sql {
class SqlConnection;
}

namespace UserRights {

// The screen key that guards vouchers of a type (0 collecting .. 4 draw);
// "" for any other type, which no right guards.
QString VoucherScreenKey(int transType);
// The screen key of the ledger rebuild.
QString RecalcScreenKey();
// The user's rights on each screen; false and *error when they cannot be read.
bool Load(sql::SqlConnection &conn, qint64 userId, UserPrivilegeList *rights, QString *error);
// Whether the user may perform `action` ("Open", "Add", "Edit", "Delete") on
// `key`; rights that cannot be read allow nothing.
bool Allows(sql::SqlConnection &conn, qint64 userId, const QString &key, const QString &action);

} // namespace UserRights
