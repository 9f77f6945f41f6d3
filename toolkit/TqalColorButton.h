// The Qal colour button (the main window's panel buttons, the login dialog's
// buttons): back, text and hover colours of its own, a caption that switches
// only when both captions are set, a hot key on its form, and a drop-down menu
// after the click when a popup menu is attached. A click takes the focus off
// the editing control and runs the click handler once.
#pragma once

#include "BiLingualAccessors.h"
#include "HotKeyDispatcher.h"
#include "VelButtonHotKey.h"

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

class TqalColorButton : public QPushButton, public HotKeyTarget
{
    Q_OBJECT
    VEL_BILINGUAL_CAPTIONS(m_bi)
public:
    explicit TqalColorButton(QWidget *parent = nullptr);

    QColor BackColor() const { return m_back; }
    void setBackColor(const QColor &color);
    QColor ForeColor() const { return m_fore; }
    void setForeColor(const QColor &color);
    QColor HoverColor() const { return m_hover; }
    void setHoverColor(const QColor &color);
    void setHotKey(int shortCut) { m_hotKey.setWinKey(shortCut); }
    void setPopupMenu(QMenu *menu) { m_popup = menu; }

    QKeyCombination hotKey() const override { return m_hotKey.key(); }
    bool hotKeyEnabled() const override { return isEnabled(); }
    void hotKeyPressed() override { click(); }
    void joinHotKeys() override { m_hotKey.join(); }

signals:
    // The click handler; runs once per click.
    void Click();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void onClicked();

    BiLingual m_bi;
    VelButtonHotKey m_hotKey;
    QPointer<QMenu> m_popup;
    QColor m_back, m_fore, m_hover, m_savedBack;
    bool m_hovering = false;
};
