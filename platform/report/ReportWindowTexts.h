// What the report windows (the designer and the preview) share: their texts
// in the interface language and the screen's pixels to a millimetre.
#pragma once

#include "toolkit/core/VelLanguage.h"

#include <QString>

namespace reportwindow {

inline constexpr double ScreenPixelsPerMm = 96 / 25.4;

// The Arabic text while the application runs right-to-left, else the
// English one; both UTF-8.
inline QString tr2(const char *english, const char *arabic)
{
    return Vel::LangText(QString::fromUtf8(arabic), QString::fromUtf8(english));
}

} // namespace reportwindow
