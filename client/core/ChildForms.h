// The screens shown inside the main window as a whole: closing them all before
// a change of user, and bringing one to the front by its component name.
#pragma once

#include <QString>

class QMdiArea;

// Asks every screen of the area to close, first to last in the order they were
// opened, then lets pending events run. True when no screen is left open (a
// screen that refuses to close keeps the answer false); true for a null area.
bool CloseAllChildForms(QMdiArea *area);

// Brings the application's form of that component name to the front; a
// missing name does nothing.
void BringFormToFrontByName(const QString &name);
