// Windows colour numbers to QColor.
#include "VelColor.h"

#include "platform/base/WinColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace VelColor {

// Turns a colour number into a QColor by its top byte. Zero means a literal colour: 0x800000 has
// blue 128 and no green or red. Any other top byte selects a palette role by the low byte, so
// 0xFF000005 gives Base.
QColor fromWin(uint32_t color)
{
    if ((color & 0xFF000000) == 0)
        return QColor::fromRgb(WinColor::toRgb(color));
    const QPalette palette = QGuiApplication::palette();
    switch (color & 0xFF) {
    case 0x05:
        return palette.color(QPalette::Base);
    case 0x08:
        return palette.color(QPalette::Text);
    case 0x0D:
        return palette.color(QPalette::Highlight);
    case 0x10:
        return palette.color(QPalette::Dark);
    case 0x12:
        return palette.color(QPalette::ButtonText);
    case 0x14:
        return palette.color(QPalette::Light);
    // The button face, 0x0F, and unlisted numbers end here.
    default:
        return palette.color(QPalette::Button);
    }
}

} // namespace VelColor
