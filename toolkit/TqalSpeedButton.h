// The Qal tool button: its caption switches only when both captions are
// set; a hot key on its form; after a click the focus moves to the button's
// focus control.
#pragma once

#include "BiLingualAccessors.h"
#include "HotKeyDispatcher.h"
#include "VelButtonHotKey.h"

#include <QPointer>
#include <QToolButton>

class TqalSpeedButton : public QToolButton, public HotKeyTarget
{
    Q_OBJECT
    VEL_BILINGUAL_CAPTIONS(m_bi)
public:
    explicit TqalSpeedButton(QWidget *parent = nullptr);

    void setHotKey(int shortCut) { m_hotKey.setWinKey(shortCut); }
    void setHotKey(QKeyCombination key) { m_hotKey.setKey(key); }
    QWidget *FocusControl() const { return m_focusControl; }
    void setFocusControl(QWidget *control) { m_focusControl = control; }
    bool ChangeAnchors() const { return m_changeAnchors; }
    void setChangeAnchors(bool change) { m_changeAnchors = change; }
    Qt::Edges Anchors() const { return m_anchors; }
    void setAnchors(Qt::Edges anchors) { m_anchors = anchors; }

    QKeyCombination hotKey() const override { return m_hotKey.key(); }
    bool hotKeyEnabled() const override { return isEnabled(); }
    void hotKeyPressed() override { click(); }
    void joinHotKeys() override { m_hotKey.join(); }

signals:
    void Click();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    BiLingual m_bi;
    VelButtonHotKey m_hotKey;
    QPointer<QWidget> m_focusControl;
    bool m_changeAnchors = true;
    Qt::Edges m_anchors = Qt::LeftEdge | Qt::TopEdge;
};
