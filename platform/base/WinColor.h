// Colours written as Windows numbers (0x00BBGGRR, as settings and the old
// screens give them) converted to 0xRRGGBB and back, in one place.
#pragma once

#include <cstdint>

namespace WinColor {

constexpr uint32_t toRgb(uint32_t bgr)
{
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

constexpr uint32_t fromRgb(uint32_t rgb)
{
    return toRgb(rgb); // the swap is its own inverse
}

} // namespace WinColor
