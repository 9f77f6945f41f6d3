// The language switch of the whole system: the application runs right-to-left
// (Arabic) or left-to-right (English). With a graphical application object the
// switch is its layout direction (read through the application's
// "layoutDirection" property, so this unit needs no GUI library); without one
// (a headless tool) it is a flag of this unit.
#pragma once

#include <QString>

namespace Vel {

// True while the application runs right-to-left (Arabic); false at start.
bool AppRightToLeft();
// Switches the direction (call it on the main thread when a GUI application exists).
void SetAppRightToLeft(bool rightToLeft);

// The Arabic text while the application runs right-to-left, else the English one.
QString LangText(const QString &arabic, const QString &english);

} // namespace Vel
