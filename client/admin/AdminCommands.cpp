// Registers the administration screens.
#include "client/admin/AdminCommands.h"

#include "client/admin/Group_Sec.h"
#include "client/core/CommandRegistry.h"
#include "common/ScreenRegistry.h"

// Fills the screen and command registries for the administration area. The keys "Group_Details"
// and "Group_Sec" must stay spelled as in the HasPermission calls made before those screens open.
void RegisterAdminCommands()
{
    AddScreen(QStringLiteral("Group_Details"), QStringLiteral("Group details"), QStringLiteral("بيانات مجموعة"));
    AddScreen(QStringLiteral("User_Details"), QStringLiteral("User details"), QStringLiteral("بيانات مستخدم"));
    AddScreen(QStringLiteral("Group_Sec"), QStringLiteral("Groups & Users"), QStringLiteral("المجموعات والمستخدمين"));
    RegisterCommand(QStringLiteral("ShowUsersAndSecurity"), &ShowUsersAndSecurity);
}
