// The password column of secUsers as the users screen writes it through its
// provider: the password arrives in the letter-pair form and is stored only
// as a salted hash (PasswordHash). A value that already is a stored hash (the
// row sent back with its password untouched) passes unchanged; an empty one
// stays empty (a group has no password); anything else is refused, so no
// readable password ever reaches the table.
#pragma once

#include <QString>

namespace remote {
struct Change;
}

namespace PasswordField {

// Rewrites the User_pass value of a change to table secUsers; other tables
// and changes without that column pass untouched. False and *why when the
// value is neither empty, a stored hash nor in the letter-pair form.
bool PrepareChange(const QString &baseTable, remote::Change &change, QString *why);

} // namespace PasswordField
