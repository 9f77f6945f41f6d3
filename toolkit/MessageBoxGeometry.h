// Size and place of the toolkit's message form: its designed client area of
// 348 x 106 grows by the measured message, which may be at most two thirds of
// the screen wide; the box is centred horizontally with its top at one third
// of the free screen height.
#pragma once

#include <QRect>
#include <QSize>

namespace MessageBoxGeometry {

constexpr int FormWidth = 348;
constexpr int FormHeight = 106;
constexpr int InfoWidth = 252; // the message label of the designed form
constexpr int InfoHeight = 64; // as high as the icon
constexpr int BarHeight = 34;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 32;

// Widest a message may be measured on this screen.
int measureWidth(const QRect &screen);

// Client rectangle of the form for a message measured at `text`.
QRect formRect(const QSize &text, const QRect &screen);

// Left edges of a lone centred button, and of a centred pair of buttons.
int singleButtonLeft(int barWidth);
int pairFirstLeft(int barWidth);
int pairSecondLeft(int barWidth);

} // namespace MessageBoxGeometry
