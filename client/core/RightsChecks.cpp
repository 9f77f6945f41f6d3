// The shared rights checks.
#include "RightsChecks.h"

#include "CommandRegistry.h"
#include "common/CurrentAccount.h"
#include "common/PickLangText.h"
#include "toolkit/VelDialogs.h"

namespace {

// Guards screens and actions by asking HasPermission about a screen key and an action name. A
// refusal is shown in the interface language and leaves through ShowErrorAbort, so the bool checks
// only ever return true and the code after them runs just when the right is held.
bool check(const QString &screenKey, QStringView action, const QString &arabic, const QString &english)
{
    if (HasPermission(screenKey, action))
        return true;
    ShowErrorAbort(PickLangText(arabic, english));
}

} // namespace

QString NoPermissionText()
{
    return PickLangText(QStringLiteral("ليس لديك الصلاحية لعمل هذه الوظيفة"),
                        QStringLiteral("You do not have permission to do this task"));
}

QString ServerRefusalText(const QString &reason)
{
    // The server's refusal is matched by its exact English text; other reasons pass through
    // untranslated.
    if (reason == QLatin1String("You do not have permission to do this task"))
        return NoPermissionText();
    return reason;
}

bool CheckOpen(const QString &screenKey)
{
    if (HasPermission(screenKey, u"open"))
        return true;
    ShowErrorAbort(NoPermissionText());
}

bool CheckAdd(const QString &screenKey)
{
    return check(screenKey, u"Add", QStringLiteral("عفواً ، ليس لديك صلاحية الإضافة."),
                 QStringLiteral("Sorry, you are not permitted to add."));
}

bool CheckEdit(const QString &screenKey)
{
    return check(screenKey, u"Edit", QStringLiteral("عفواً ، ليس لديك صلاحية التعديل."),
                 QStringLiteral("Sorry, you are not permitted to edit."));
}

bool CheckDelete(const QString &screenKey)
{
    return check(screenKey, u"Delete", QStringLiteral("عفواً ، ليس لديك صلاحية الإلغاء"),
                 QStringLiteral("Sorry, you are not permitted to delete."));
}

void OpenFromMenu(const QString &screenKey, const QString &command, const QString &argument)
{
    // Tested before the rights, so an entry with no registered command does nothing and shows no
    // refusal.
    if (command.isEmpty() || !CommandRegistered(command))
        return;
    if (!screenKey.isEmpty())
        CheckOpen(screenKey);
    // Null and empty differ: a null argument runs the command without one, while "" is passed on.
    if (argument.isNull())
        RunCommand(command);
    else
        RunCommand(command, argument);
}
