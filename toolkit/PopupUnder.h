// Opens a button's drop-down menu under it: a right-to-left menu lines up its
// right edge with the control's right edge, a left-to-right one its left edge.
#pragma once

#include <QPoint>
#include <QRect>

class QMenu;
class QWidget;

// The point the menu pops up at, for a control at `globalRect` on the screen.
QPoint PopupUnderPoint(const QRect &globalRect, bool rightToLeft);
// Gives the menu the control's direction and pops it up under the control.
void PopupUnder(QWidget *control, QMenu *menu);
