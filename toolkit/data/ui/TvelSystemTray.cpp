// Tray icon component over QSystemTrayIcon.
#include "toolkit/data/ui/TvelSystemTray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

TvelSystemTray::TvelSystemTray(QObject *parent) : QObject(parent)
{
    // At construction the tips are not set yet: the application's title shows.
    m_shownHint = CurrentHint().isEmpty() ? QGuiApplication::applicationDisplayName() : CurrentHint();
    m_picture = QGuiApplication::windowIcon();
    // Without a tray m_icon stays null, which is why the other methods test it before use.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_icon = new QSystemTrayIcon(m_picture, this);
        m_icon->setToolTip(m_shownHint);
        connect(m_icon, &QSystemTrayIcon::activated, this, &TvelSystemTray::HandleActivation);
        m_icon->show();
    }
    // A change of language shows the other tip.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::layoutDirectionChanged, this, &TvelSystemTray::syncHint);
}

// The icon object is a child and is deleted by QObject after this body; hiding it here takes it
// off the tray first.
TvelSystemTray::~TvelSystemTray()
{
    if (m_icon)
        m_icon->hide();
}

// Only stores the text. The tip on screen changes at the next ChangeHint or syncHint.
void TvelSystemTray::SetHint_a(const QString &hint)
{
    m_hintA = hint;
}

void TvelSystemTray::SetHint_e(const QString &hint)
{
    m_hintE = hint;
}

void TvelSystemTray::SetPopupMenu(QMenu *menu)
{
    // Kept even without an icon, because HandleActivation takes the default item from it. The menu
    // is not owned here and must outlive its use.
    m_menu = menu;
    if (m_icon)
        m_icon->setContextMenu(menu);
}

QString TvelSystemTray::CurrentHint() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? m_hintA : m_hintE;
}

void TvelSystemTray::ChangeHint()
{
    m_shownHint = CurrentHint();
    if (m_icon)
        m_icon->setToolTip(m_shownHint);
}

bool TvelSystemTray::IconShown() const
{
    return m_icon && m_icon->isVisible();
}

void TvelSystemTray::syncHint()
{
    if (CurrentHint() != m_shownHint)
        ChangeHint();
}

void TvelSystemTray::HandleActivation(QSystemTrayIcon::ActivationReason reason)
{
    // Runs for every kind of activation, so a tip set since the last one is picked up even on a
    // single click.
    syncHint();
    if (reason != QSystemTrayIcon::DoubleClick)
        return;
    if (m_menu) {
        // defaultAction() is null when the menu has no default item; DblClick is still emitted
        // then.
        if (QAction *item = m_menu->defaultAction())
            item->trigger();
    }
    emit DblClick();
}
