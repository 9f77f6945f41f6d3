// The language switch of the whole system: the application runs right-to-left
// (Arabic) or left-to-right (English). The widget layer keeps this flag equal to
// the application's layout direction; the non-visual units read it to pick the
// Arabic or the English text of a pair.
#pragma once

#include <QString>

namespace Vel {

// True while the application runs right-to-left (Arabic); false at start.
bool AppRightToLeft();
// Set by whoever switches the application's direction (the form manager).
void SetAppRightToLeft(bool rightToLeft);

// The Arabic text while the application runs right-to-left, else the English one.
QString LangText(const QString &arabic, const QString &english);

} // namespace Vel
