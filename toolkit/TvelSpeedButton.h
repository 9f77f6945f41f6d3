// The toolkit's tool button: bilingual caption, font and hint, a hot key that
// works anywhere on its form (visible or not), and a drop-down menu in place of
// the click when a popup menu is attached. A click first takes the focus off
// the form's focused control so that it finishes its editing.
#pragma once

#include "BiLingualAccessors.h"
#include "HotKeyDispatcher.h"
#include "VelButtonHotKey.h"

#include <QPointer>
#include <QToolButton>

#include <QMenu>

class TvelSpeedButton : public QToolButton, public HotKeyTarget
{
    Q_OBJECT
    VEL_BILINGUAL_CAPTIONS(m_bi)
    VEL_BILINGUAL_HINTS(m_bi)
public:
    explicit TvelSpeedButton(QWidget *parent = nullptr);

    QKeyCombination HotKey() const { return m_hotKey.key(); }
    void setHotKey(QKeyCombination key) { m_hotKey.setKey(key); }
    // The shortcut number of the old screens (virtual-key code + 0x4000 for Ctrl).
    void setHotKey(int shortCut) { m_hotKey.setWinKey(shortCut); }
    void setPopupMenu(QMenu *menu) { m_popup = menu; }
    QMenu *popupMenu() const { return m_popup; }

    QKeyCombination hotKey() const override { return m_hotKey.key(); }
    bool hotKeyEnabled() const override { return isEnabled(); }
    void hotKeyPressed() override { click(); }
    void joinHotKeys() override { m_hotKey.join(); }

signals:
    // The button's click event, after the focus moved off the editing control;
    // not raised when a popup menu opens instead.
    void Click();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onClicked();

    BiLingual m_bi;
    VelButtonHotKey m_hotKey;
    QPointer<QMenu> m_popup;
};
