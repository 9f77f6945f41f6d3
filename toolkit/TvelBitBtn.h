// The toolkit's push button: bilingual caption, font and hint, a hot key on its
// form, a modal result that closes its dialog, and a drop-down menu in place of
// the click when a popup menu is attached. Its icon moves to the other side at
// each change of direction, as the form is mirrored.
#pragma once

#include "BiLingualAccessors.h"
#include "HotKeyDispatcher.h"
#include "VelButtonHotKey.h"

#include <QPointer>
#include <QPushButton>

#include <QMenu>

class TvelBitBtn : public QPushButton, public HotKeyTarget
{
    Q_OBJECT
    VEL_BILINGUAL_CAPTIONS(m_bi)
    VEL_BILINGUAL_HINTS(m_bi)
public:
    explicit TvelBitBtn(QWidget *parent = nullptr);

    QKeyCombination HotKey() const { return m_hotKey.key(); }
    void setHotKey(QKeyCombination key) { m_hotKey.setKey(key); }
    void setHotKey(int shortCut) { m_hotKey.setWinKey(shortCut); }
    // The result a click closes its dialog with, in the platform's numbering:
    // mrNone leaves the dialog open, mrOk accepts it, mrCancel rejects it, and
    // any other number ends it with that number.
    enum : int { mrNone = 0, mrOk = 1, mrCancel = 2 };
    int ModalResult() const { return m_modalResult; }
    void setModalResult(int result) { m_modalResult = result; }
    void setPopupMenu(QMenu *menu) { m_popup = menu; }

    QKeyCombination hotKey() const override { return m_hotKey.key(); }
    bool hotKeyEnabled() const override { return isEnabled(); }
    void hotKeyPressed() override;
    void joinHotKeys() override { m_hotKey.join(); }

signals:
    void Click();

protected:
    bool event(QEvent *event) override;
    // Closes the button's dialog with its modal result; false when it has none.
    bool closeWithModalResult();
    void changeEvent(QEvent *event) override;

private:
    void onClicked();

    BiLingual m_bi;
    VelButtonHotKey m_hotKey;
    QPointer<QMenu> m_popup;
    int m_modalResult = 0;
};
