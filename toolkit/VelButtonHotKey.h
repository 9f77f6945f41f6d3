// The hot key of a toolkit button: setting it shows the shortcut as the hint
// when the hint is blank, and the button joins its form's hot-key chain when
// the form is loaded (or when the button is polished on a loaded form).
#pragma once

#include <QKeyCombination>

class QWidget;
class HotKeyTarget;

class VelButtonHotKey
{
public:
    VelButtonHotKey(QWidget *button, HotKeyTarget *target, bool joinWithoutKey);

    QKeyCombination key() const { return m_key; }
    void setKey(QKeyCombination key);
    void setWinKey(int shortCut);
    // Joins the chain of the button's form (once; only with a key unless the
    // button always joins).
    void join();

private:
    QWidget *m_button;
    HotKeyTarget *m_target;
    bool m_joinWithoutKey;
    QKeyCombination m_key{Qt::Key_unknown};
};
