// Hashing the passwords the users screen saves.
#include "server/PasswordField.h"

#include "platform/remote/DataPacket.h"
#include "server/PasswordHash.h"
#include "toolkit/core/VelLetters.h"

namespace PasswordField {

namespace {

// Replaces the password in a pending change with its hash, in place, before the change goes on.
// isUsersTable() picks the table, and PrepareChange() acts on the first column whose name matches,
// whatever its case.
bool isUsersTable(QString table)
{
    table = table.trimmed();
    table.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const qsizetype dot = table.lastIndexOf(QLatin1Char('.'));
    // Without a dot, lastIndexOf() gives -1 and mid(0) keeps the whole name; "[dbo].[secUsers]" is
    // compared as "secUsers".
    return table.mid(dot + 1).compare(QLatin1String("secUsers"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool PrepareChange(const QString &baseTable, remote::Change &change, QString *why)
{
    if (!isUsersTable(baseTable))
        return true;
    for (auto it = change.changed.begin(); it != change.changed.end(); ++it) {
        if (it.key().compare(QLatin1String("User_pass"), Qt::CaseInsensitive) != 0)
            continue;
        const QString value = it.value().toString();
        if (value.isEmpty() || value.startsWith(QLatin1String("pbkdf2$")))
            return true;
        const TextResult password = Vel::DecodeLetters(value);
        // On failure the change keeps its value as it came.
        if (!password.ok()) {
            *why = QStringLiteral("A password must be sent in the letter-pair form");
            return false;
        }
        // Empty decoded text becomes a null string, not a hash of nothing.
        it.value() = password.text.isEmpty() ? QString() : PasswordHash::make(password.text);
        return true;
    }
    return true;
}

} // namespace PasswordField
