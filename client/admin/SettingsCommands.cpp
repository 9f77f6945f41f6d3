// Registers the general settings dialog.
#include "client/admin/SettingsCommands.h"

#include "client/admin/Settings_General.h"
#include "client/core/CommandRegistry.h"
#include "common/ScreenRegistry.h"

// Registers the screen key that ShowSettingsGeneral checks with HasPermission, and the command
// name that leads to that function.
void RegisterSettingsCommands()
{
    AddScreen(QStringLiteral("Settings_General"), QStringLiteral("General settings"), QStringLiteral("خيارات عامة"));
    RegisterCommand(QStringLiteral("ShowSettingsGeneral"), &ShowSettingsGeneral);
}
