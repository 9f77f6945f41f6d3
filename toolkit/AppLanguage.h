// The interface language of the running program: Arabic while the application
// runs right-to-left, English otherwise. The boxes and the controls read it.
#pragma once

#include <QString>

namespace AppLanguage {

bool isRightToLeft();
// Switches the application's direction (the language of new forms and boxes).
void setRightToLeft(bool rightToLeft);
// The Arabic text while right-to-left, else the English one.
QString pick(const QString &arabic, const QString &english);

} // namespace AppLanguage
