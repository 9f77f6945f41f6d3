// Stores a button's hot key and puts the button in its form's chain.
#include "VelButtonHotKey.h"

#include "FormOf.h"
#include "HotKeyDispatcher.h"
#include "ShortCut.h"

#include <QWidget>

// Holds a button's key and registers the button with the dispatcher of its form. Setting a real
// key joins at once if the button has a parent; otherwise a later call to join does it.
VelButtonHotKey::VelButtonHotKey(QWidget *button, HotKeyTarget *target, bool joinWithoutKey)
    : m_button(button), m_target(target), m_joinWithoutKey(joinWithoutKey)
{}

void VelButtonHotKey::setKey(QKeyCombination key)
{
    m_key = key;
    // A hint that already has text is kept.
    if (m_button->toolTip().trimmed().isEmpty())
        m_button->setToolTip(ShortCut::text(key));
    if (!ShortCut::isNone(key) && m_button->parentWidget())
        join();
}

void VelButtonHotKey::setWinKey(int shortCut)
{
    setKey(ShortCut::fromWin(shortCut));
}

void VelButtonHotKey::join()
{
    if (!m_joinWithoutKey && ShortCut::isNone(m_key))
        return;
    if (QWidget *form = FormOf(m_button))
        HotKeyDispatcher::of(form)->add(m_button, m_target);
}
