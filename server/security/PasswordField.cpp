// Refusing passwords in the changes a provider of secUsers saves.
#include "server/security/PasswordField.h"

#include "platform/remote/DataPacket.h"

namespace PasswordField {

namespace {

bool isUsersTable(QString table)
{
    table = table.trimmed();
    table.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const qsizetype dot = table.lastIndexOf(QLatin1Char('.'));
    return table.mid(dot + 1).compare(QLatin1String("secUsers"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString RefusalText()
{
    return QStringLiteral("A password is set only with TUserSecurity.SetUserPassword");
}

bool PrepareChange(const QString &baseTable, remote::Change &change, QString *why)
{
    if (!isUsersTable(baseTable))
        return true;
    for (auto it = change.changed.cbegin(); it != change.changed.cend(); ++it) {
        if (it.key().compare(QLatin1String("User_pass"), Qt::CaseInsensitive) == 0
            && !it.value().toString().isEmpty()) {
            *why = RefusalText();
            return false;
        }
    }
    return true;
}

} // namespace PasswordField
