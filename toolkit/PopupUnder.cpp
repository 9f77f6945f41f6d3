// Places a drop-down menu under its control.
#include "PopupUnder.h"

#include <QMenu>
#include <QWidget>

QPoint PopupUnderPoint(const QRect &globalRect, bool rightToLeft)
{
    // This is the control's last pixel row, so the menu overlaps it by one: top 100 and height 20
    // give 119.
    const int y = globalRect.top() + globalRect.height() - 1;
    return rightToLeft ? QPoint(globalRect.left() + globalRect.width(), y) : QPoint(globalRect.left(), y);
}

void PopupUnder(QWidget *control, QMenu *menu)
{
    if (!control || !menu)
        return;
    const bool rightToLeft = control->layoutDirection() == Qt::RightToLeft;
    // Set before sizeHint is asked, so the width subtracted below is measured in the direction
    // shown.
    menu->setLayoutDirection(control->layoutDirection());
    const QRect global(control->mapToGlobal(QPoint(0, 0)), control->size());
    QPoint at = PopupUnderPoint(global, rightToLeft);
    if (rightToLeft)
        at.rx() -= menu->sizeHint().width(); // the menu's right edge at the point
    menu->popup(at);
}
