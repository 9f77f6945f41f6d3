// The toolkit's four message boxes in the user's language, and the refusal
// every screen uses: ShowErrorAbort shows why and then aborts silently. All of
// them go through MessageService.
//
// The optional focus target receives the focus after the box: a widget is
// focused; any other object is asked to run its slot "focusControl()" (a
// dataset field moves the focus to the control that edits it). Errors while
// focusing are ignored.
#pragma once

#include <QString>

class QObject;

void ShowMsg(const QString &text, QObject *focus = nullptr);
// Shows nothing at all for the text "Operation aborted" (any case).
void ShowError(const QString &text, QObject *focus = nullptr);
[[noreturn]] void ShowErrorAbort(const QString &text, QObject *focus = nullptr);
// Asks the text followed by "Are you sure?"; true on Yes.
bool Sure(const QString &text, bool defaultYes);
// Asks the text as it is; true on Yes.
bool SelectYes(const QString &text, bool defaultYes);

// Moves the focus as the boxes do after they close.
void FocusAfterBox(QObject *focus);
