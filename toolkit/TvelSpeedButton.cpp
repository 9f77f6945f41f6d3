// Tool button with bilingual texts, hot key and drop-down menu.
#include "TvelSpeedButton.h"

#include "FormOf.h"
#include "Guard.h"
#include "PopupUnder.h"

#include <QEvent>
#include <QMenu>

TvelSpeedButton::TvelSpeedButton(QWidget *parent)
    : QToolButton(parent), m_bi(this, BiLingual::Rule::EachNonBlank, [this](const QString &c) { setText(c); }),
      m_hotKey(this, this, true)
{
    m_bi.enableHints();
    setCursor(Qt::PointingHandCursor);
    // Clicking does not move the focus by itself; onClicked takes it away explicitly.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, &TvelSpeedButton::onClicked);
}

void TvelSpeedButton::onClicked()
{
    RunGuarded([this] {
        // Must come before the menu or the signal, so that handlers find the editing finished.
        TakeFocusAway(this);
        // The pointer clears itself when the menu is destroyed, after which a click raises Click
        // again.
        if (m_popup)
            PopupUnder(this, m_popup);
        else
            emit Click();
    });
}

bool TvelSpeedButton::event(QEvent *event)
{
    // Polish arrives before the button is first shown, late enough for it to have been placed on
    // its form; the constructor would be too early to join the hot keys.
    if (event->type() == QEvent::Polish)
        m_hotKey.join();
    return QToolButton::event(event);
}

void TvelSpeedButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        m_bi.applyDirection();
}
