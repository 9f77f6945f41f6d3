// The process-wide defaults the toolkit sets at start: the time format with
// the Arabic morning and afternoon words, and the keyboard layouts for
// right-to-left and left-to-right input (which the platform layer activates
// when the focus moves between controls of the two directions).
#pragma once

#include "toolkit/core/VelDates.h"

#include <QString>

namespace Vel {

// "ص" (before noon) and "م" (after noon).
QString TimeAmSymbol();
QString TimePmSymbol();
// The short and long time format, "h:m ampm".
QString TimeFormat();
// A time of day in that format: the hour on a 12-hour clock and the minute,
// both without leading zero, a blank and the word: 13:05 gives "1:5 م",
// 00:30 gives "12:30 ص". Only the fraction of the value is looked at.
QString FormatTimeOfDay(DateTimeValue value);

// "00000401" (Arabic) and "00000409" (English).
QString RightToLeftKeyboardLayout();
QString LeftToRightKeyboardLayout();

} // namespace Vel
