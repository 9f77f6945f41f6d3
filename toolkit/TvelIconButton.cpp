// Icon button with groups, bilingual texts, hot key and drop-down menu.
#include "TvelIconButton.h"

#include "Guard.h"
#include "PopupUnder.h"

#include <QEvent>
#include <QMenu>

// Builds one QIcon from separate enabled and disabled images and turns clicks into Click() or a
// drop-down menu. Checking belongs to buttons with a non-zero group index: a click passes through
// nextCheckState() to setDown(), which releases the siblings of the same group, and onClicked()
// runs after that.
TvelIconButton::TvelIconButton(QWidget *parent)
    : QToolButton(parent), m_bi(this, BiLingual::Rule::EachNonBlank, [this](const QString &c) { setText(c); }),
      m_hotKey(this, this, false)
{
    m_bi.enableHints();
    resize(22, 23);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, &TvelIconButton::onClicked);
}

void TvelIconButton::setIconEnabled(const QIcon &icon)
{
    m_iconEnabled = icon;
    updateIcon();
}

void TvelIconButton::setIconDisabled(const QIcon &icon)
{
    m_iconDisabled = icon;
    updateIcon();
}

void TvelIconButton::updateIcon()
{
    QIcon shown;
    // Each size is copied under its own mode; with no disabled images, Qt derives a greyed look
    // from the normal ones.
    for (const QSize &size : m_iconEnabled.availableSizes())
        shown.addPixmap(m_iconEnabled.pixmap(size), QIcon::Normal);
    for (const QSize &size : m_iconDisabled.availableSizes())
        shown.addPixmap(m_iconDisabled.pixmap(size), QIcon::Disabled);
    setIcon(shown);
}

void TvelIconButton::setGroupIndex(int group)
{
    m_groupIndex = group;
    setCheckable(group != 0);
}

void TvelIconButton::setDown(bool down)
{
    if (m_groupIndex == 0)
        return;
    setChecked(down);
    if (!down || !parentWidget())
        return;
    for (TvelIconButton *other :
         parentWidget()->findChildren<TvelIconButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        // With siblings in groups 1, 1 and 2, pressing the first releases the second and leaves
        // the third alone.
        if (other != this && other->m_groupIndex == m_groupIndex)
            other->setChecked(false);
    }
}

void TvelIconButton::nextCheckState()
{
    if (m_groupIndex == 0)
        return;
    // A button that is already down stays down unless m_allowAllUp is set, so a group otherwise
    // keeps its choice.
    if (isChecked()) {
        if (m_allowAllUp)
            setChecked(false);
        return;
    }
    setDown(true);
}

void TvelIconButton::onClicked()
{
    RunGuarded([this] {
        if (m_popup)
            PopupUnder(this, m_popup);
        else
            emit Click();
    });
}

bool TvelIconButton::event(QEvent *event)
{
    // Polish comes before the first show, when the button normally already sits in its form.
    if (event->type() == QEvent::Polish)
        m_hotKey.join();
    return QToolButton::event(event);
}

void TvelIconButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        m_bi.applyDirection();
}
