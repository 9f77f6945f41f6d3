// The rights rule.
#include "common/Permissions.h"

namespace {

// Answers a permission question by scanning the user's rights entries in list order and turning
// the action name into one flag of the entry found. Both comparisons ignore case.
bool sameText(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool rightFor(const TzSecUsersFormPreviliges &entry, QStringView action)
{
    if (sameText(action, u"Open"))
        return entry.CanOperate;
    if (sameText(action, u"Add"))
        return entry.CanAdd;
    if (sameText(action, u"Edit"))
        return entry.CanEdit;
    if (sameText(action, u"Delete"))
        return entry.CanDel;
    return false;
}

} // namespace

bool HasPermission(const UserPrivilegeList &privileges, QStringView key, QStringView action)
{
    for (const TzSecUsersFormPreviliges &entry : privileges) {
        if (sameText(entry.ScreenKey, key))
            return rightFor(entry, action);
    }
    // Reached only when no entry carries the key, so an empty list allows any action.
    return true;
}
