// The password column of secUsers in changes sent through a provider. A
// password is set only by the security method SetUserPassword, which stores
// its salted hash; a provider change that carries a password is refused with
// a reason, so a password is never dropped silently nor stored readable. An
// empty value passes (a row sent back without a password).
#pragma once

#include <QString>

namespace remote {
struct Change;
}

namespace PasswordField {

// The reason a provider change that sets a password is refused.
QString RefusalText();
// False and *why when a change to table secUsers carries a non-empty
// User_pass; other tables and changes pass untouched.
bool PrepareChange(const QString &baseTable, remote::Change &change, QString *why);

} // namespace PasswordField
