// Where a field shows an error box while a control writes its text: the
// screens install the toolkit's error box; without one the message is only
// logged. The text is the English or Arabic one by the message language.
#pragma once

#include <QString>
#include <functional>

namespace ControlErrorBox {

void install(std::function<void(const QString &message)> box);
void show(const QString &english, const QString &arabic);

} // namespace ControlErrorBox
