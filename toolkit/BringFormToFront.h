// Finds an open form of the application by its name (without regard to case):
// a top-level window or a screen inside the main window's MDI area.
#pragma once

#include <QString>

class QWidget;

// The open form of that name, or nullptr.
QWidget *FindOpenForm(const QString &name);
// True when a form of that name is open; it is then brought to the front.
bool BringFormToFront(const QString &name);
// True when a form of that name is open.
bool ZepIsFormOpen(const QString &name);
