// A flat tool button that draws an icon, with the bilingual texts, the hot key
// and the drop-down menu of the toolkit's buttons. The disabled icon shows
// while the button is disabled; buttons of one group index under one parent go
// down one at a time.
#pragma once

#include "BiLingualAccessors.h"
#include "HotKeyDispatcher.h"
#include "VelButtonHotKey.h"

#include <QIcon>
#include <QPointer>
#include <QToolButton>

#include <QMenu>

class TvelIconButton : public QToolButton, public HotKeyTarget
{
    Q_OBJECT
    VEL_BILINGUAL_CAPTIONS(m_bi)
    VEL_BILINGUAL_HINTS(m_bi)
public:
    explicit TvelIconButton(QWidget *parent = nullptr);

    QKeyCombination HotKey() const { return m_hotKey.key(); }
    void setHotKey(QKeyCombination key) { m_hotKey.setKey(key); }
    void setHotKey(int shortCut) { m_hotKey.setWinKey(shortCut); }
    void setIconEnabled(const QIcon &icon);
    void setIconDisabled(const QIcon &icon);
    int GroupIndex() const { return m_groupIndex; }
    void setGroupIndex(int group);
    bool Down() const { return isChecked(); }
    void setDown(bool down);
    void setAllowAllUp(bool allow) { m_allowAllUp = allow; }
    void setPopupMenu(QMenu *menu) { m_popup = menu; }

    QKeyCombination hotKey() const override { return m_hotKey.key(); }
    bool hotKeyEnabled() const override { return isEnabled(); }
    void hotKeyPressed() override { click(); }
    void joinHotKeys() override { m_hotKey.join(); }

signals:
    void Click();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void nextCheckState() override;

private:
    void updateIcon();
    void onClicked();

    BiLingual m_bi;
    VelButtonHotKey m_hotKey;
    QPointer<QMenu> m_popup;
    QIcon m_iconEnabled, m_iconDisabled;
    int m_groupIndex = 0;
    bool m_allowAllUp = false;
};
