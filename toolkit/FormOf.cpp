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
