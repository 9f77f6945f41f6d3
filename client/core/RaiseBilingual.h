// The refusal with a fixed English text that the screens share: shown in the
// interface language, then a silent abort.
#pragma once

#include <QString>

// Shows the message in an error box and aborts silently. In Arabic five
// fixed messages, compared exactly, are shown by their Arabic twin; any
// other text is shown as it is.
[[noreturn]] void RaiseBilingual(const QString &english);
