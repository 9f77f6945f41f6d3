// Qal tool button.
#include "TqalSpeedButton.h"

#include "Guard.h"
#include "QalAnchors.h"

#include <QEvent>

TqalSpeedButton::TqalSpeedButton(QWidget *parent)
    : QToolButton(parent), m_bi(this, BiLingual::Rule::BothNonBlank, [this](const QString &c) { setText(c); }),
      m_hotKey(this, this, true)
{
    QFont english = font();
    english.setBold(true);
    m_bi.setFontE(english);
    setCursor(Qt::PointingHandCursor);
    // A mouse click leaves the focus on the control being edited.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        // The guard's result is not used here, so a false result does not stop the focus move.
        RunGuarded([this] { emit Click(); });
        // Checked after the handler, which may have disabled or destroyed the control; the
        // QPointer then reads null.
        if (m_focusControl && m_focusControl->isEnabled())
            m_focusControl->setFocus(Qt::OtherFocusReason);
    });
}

bool TqalSpeedButton::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        m_hotKey.join();
    return QToolButton::event(event);
}

void TqalSpeedButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() != QEvent::LayoutDirectionChange)
        return;
    // Runs after the base class has handled the direction change.
    m_bi.applyDirection();
    if (m_changeAnchors)
        m_anchors = QalAnchors::mirrored(m_anchors);
}
