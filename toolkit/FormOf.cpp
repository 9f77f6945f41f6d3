// Finds a control's form.
#include "FormOf.h"

#include "TvelForm.h"

#include <QApplication>
#include <QWidget>

QWidget *FormOf(QWidget *control)
{
    for (QWidget *w = control; w; w = w->parentWidget()) {
        if (TvelForm::of(w))
            return w;
    }
    return control ? control->window() : nullptr;
}

void TakeFocusAway(QWidget *control)
{
    QWidget *focused = QApplication::focusWidget();
    QWidget *form = FormOf(control);
    if (focused && focused != control && form && form->isAncestorOf(focused))
        focused->clearFocus();
}

namespace {

// The control of the form that holds the keyboard: the focused one, or, where
// the form's frame took the focus itself (a click on a button of a screen in
// the main window's area), the one the form last gave it to.
QWidget *focusedOn(QWidget *form)
{
    QWidget *focused = QApplication::focusWidget();
    if (form && focused && focused->isAncestorOf(form))
        focused = form->focusWidget();
    return form && focused && form->isAncestorOf(focused) ? focused : nullptr;
}

} // namespace

FocusTakenAway::FocusTakenAway(QWidget *control) : m_form(FormOf(control))
{
    QWidget *focused = focusedOn(m_form);
    if (focused && focused != control) {
        m_had = focused;
        for (QWidget *w = focused->parentWidget(); w && w != m_form; w = w->parentWidget()) {
            if (w->focusPolicy() != Qt::NoFocus) {
                m_holder = w;
                break;
            }
        }
    }
    TakeFocusAway(control);
}

FocusTakenAway::~FocusTakenAway()
{
    if (!m_form || !m_form->isVisible() || !m_form->isActiveWindow())
        return;
    // Left alone when the action gave the focus to a control of its choice.
    if (QWidget *focused = QApplication::focusWidget(); focused && !focused->isAncestorOf(m_form))
        return;
    for (QWidget *back : {m_had.data(), m_holder.data()}) {
        if (back && back->isVisible() && back->isEnabled() && m_form->isAncestorOf(back)) {
            back->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}
