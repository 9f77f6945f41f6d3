// The form a control sits on: the nearest ancestor that carries a form
// manager, else the control's window. Hot keys and focus moves work per form.
#pragma once

#include <QPointer>

class QWidget;

QWidget *FormOf(QWidget *control);
// Moves the focus off whatever control of the control's form holds it, so that
// the control finishes its editing and runs its exit checks.
void TakeFocusAway(QWidget *control);

// Takes the focus away for the length of a button's action and, when the
// action left no control holding it, gives it back to the control that had it
// (or, that one gone, to its nearest ancestor that takes the focus), so the
// keys typed next stay on the form instead of going to the main window.
class FocusTakenAway
{
public:
    explicit FocusTakenAway(QWidget *control);
    ~FocusTakenAway();
    FocusTakenAway(const FocusTakenAway &) = delete;
    FocusTakenAway &operator=(const FocusTakenAway &) = delete;

private:
    QPointer<QWidget> m_form, m_had, m_holder;
};
