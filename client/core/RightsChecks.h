// The shared refusals of the screens: each check asks the rights rule
// (HasPermission) about the current user and a screen key, answers true when
// the action is allowed, and otherwise shows the refusal in the user's
// language and ends the current operation with a silent abort, so the
// caller's code after the check does not run.
#pragma once

#include <QString>

// "open"; "You do not have permission to do this task".
bool CheckOpen(const QString &screenKey);
// "Add"; "Sorry, you are not permitted to add."
bool CheckAdd(const QString &screenKey);
// "Edit"; "Sorry, you are not permitted to edit."
bool CheckEdit(const QString &screenKey);
// "Delete"; "Sorry, you are not permitted to delete."
bool CheckDelete(const QString &screenKey);

// The one rule of every menu item and button that opens a screen: nothing when
// the screen is not in this program (its procedure not registered), the
// refusal of CheckOpen when the user may not open `screenKey` (an empty key
// guards nothing), else the open procedure, given `argument` unless it is null.
void OpenFromMenu(const QString &screenKey, const QString &command, const QString &argument = QString());

// The refusal of screens that check a right themselves, in the user's language.
QString NoPermissionText();
// The server's refusal of a call the user has no right to (its words are the
// English refusal), shown in the user's language; any other reason as it is.
QString ServerRefusalText(const QString &reason);
