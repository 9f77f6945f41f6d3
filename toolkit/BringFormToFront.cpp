// Looks up open forms by name.
#include "BringFormToFront.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

// Searches all the application's widgets for a form whose object name matches, and can bring the
// one it finds to the front. The other two functions both rest on this search, so they agree on
// what counts as open. The first match in Qt's list wins when names repeat, and visibility is not
// tested. An empty name is refused at once, as it would otherwise match any form left unnamed.
QWidget *FindOpenForm(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    for (QWidget *widget : QApplication::allWidgets()) {
        // A screen inside an MDI area is not a window in Qt's sense, so it is recognised by its
        // QMdiSubWindow parent.
        const bool form = widget->isWindow() || qobject_cast<QMdiSubWindow *>(widget->parentWidget());
        if (form && widget->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return widget;
    }
    return nullptr;
}

bool BringFormToFront(const QString &name)
{
    QWidget *form = FindOpenForm(name);
    if (!form)
        return false;
    // An MDI screen is activated through its area and raised by its frame; activateWindow() serves
    // top-level windows.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
        return true;
    }
    form->raise();
    form->activateWindow();
    return true;
}

bool ZepIsFormOpen(const QString &name)
{
    return FindOpenForm(name) != nullptr;
}
