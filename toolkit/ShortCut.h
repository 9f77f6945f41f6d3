// Keyboard shortcuts as the screens give them: the platform's shortcut number
// (a Windows virtual-key code plus 0x2000 for Shift, 0x4000 for Ctrl and 0x8000
// for Alt; 0 = none) converted to a Qt key combination, and the shortcut's
// text ("F5", "Ctrl+E") that a button shows as its hint.
#pragma once

#include <QKeyCombination>
#include <QString>

class QKeyEvent;

namespace ShortCut {

constexpr int Shift = 0x2000;
constexpr int Ctrl = 0x4000;
constexpr int Alt = 0x8000;

// The key combination of a shortcut number; Qt::Key_unknown for 0 or an
// unknown key code. The number pad's "*", "+", "-" and "/" (0x6A, 0x6B,
// 0x6D, 0x6F) carry the keypad modifier: they are not the main keys.
QKeyCombination fromWin(int shortCut);
// "F5", "Ctrl+E", "Shift+Del"; empty for no shortcut.
QString text(QKeyCombination key);
// The key of an event with its Shift, Ctrl and Alt state only, and for the
// number pad's "*", "+", "-" and "/" its keypad state.
QKeyCombination ofEvent(const QKeyEvent *event);
bool isNone(QKeyCombination key);

} // namespace ShortCut
