// The form a control sits on: the nearest ancestor that carries a form
// manager, else the control's window. Hot keys and focus moves work per form.
#pragma once

class QWidget;

QWidget *FormOf(QWidget *control);
// Moves the focus off whatever control of the control's form holds it, so that
// the control finishes its editing and runs its exit checks.
void TakeFocusAway(QWidget *control);
