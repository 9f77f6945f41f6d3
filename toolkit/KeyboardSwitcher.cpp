// Follows the focus and activates the layout of its direction.
#include "KeyboardSwitcher.h"

#include "platform/os/KeyboardLayouts.h"
#include "toolkit/core/VelDefaults.h"

#include <QApplication>
#include <QWidget>

// Each focus change reaches focusMoved, which turns the control's direction into a layout name and
// calls activate only when that name differs from m_last.
KeyboardSwitcher::KeyboardSwitcher(KeyboardLayouts &layouts, QObject *parent) : QObject(parent), m_layouts(layouts)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
}

QString KeyboardSwitcher::layoutFor(const QWidget *widget)
{
    return widget->layoutDirection() == Qt::RightToLeft ? Vel::RightToLeftKeyboardLayout()
                                                        : Vel::LeftToRightKeyboardLayout();
}

void KeyboardSwitcher::focusMoved(QWidget *now)
{
    if (!now)
        return;
    const QString layout = layoutFor(now);
    if (layout == m_last)
        return;
    // m_last changes only on success, so a failed activation is tried again at the next focus
    // move.
    if (m_layouts.activate(layout))
        m_last = layout;
}
