// Colours as the screens give them: Windows numbers (0x00BBGGRR) and the
// system colours (0xFF0000nn) the old forms name, turned into QColor through
// the one conversion in platform/base/WinColor.h.
#pragma once

#include <QColor>
#include <cstdint>

namespace VelColor {

constexpr uint32_t clBtnFace = 0xFF00000F;
constexpr uint32_t clBtnText = 0xFF000012;
constexpr uint32_t clWindow = 0xFF000005;
constexpr uint32_t clWindowText = 0xFF000008;
constexpr uint32_t clHighlight = 0xFF00000D;
constexpr uint32_t clBtnShadow = 0xFF000010;
constexpr uint32_t clBtnHighlight = 0xFF000014;
constexpr uint32_t clNavy = 0x800000;
constexpr uint32_t clGray = 8421504;
constexpr uint32_t clSilver = 12632256;
constexpr uint32_t clBlack = 0;
constexpr uint32_t clWhite = 0xFFFFFF;

// The colour of a Windows number; system colours come from the application's palette.
QColor fromWin(uint32_t color);

} // namespace VelColor
