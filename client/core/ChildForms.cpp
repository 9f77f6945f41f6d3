// Closing every screen of the main window, and bringing one to the front.
#include "ChildForms.h"

#include "toolkit/BringFormToFront.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

bool CloseAllChildForms(QMdiArea *area)
{
    if (!area)
        return true;
    // Closing one screen may delete another. A QPointer turns null when its window goes, so the
    // loop skips it instead of using a dead pointer.
    QList<QPointer<QMdiSubWindow>> screens;
    for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
        screens << sub;
    for (const QPointer<QMdiSubWindow> &sub : screens) {
        if (sub)
            sub->close();
    }
    QApplication::processEvents();
    for (QMdiSubWindow *sub : area->subWindowList()) {
        // A closed window can still be listed until it is deleted, so only one that is not hidden
        // counts as open.
        if (!sub->isHidden())
            return false;
    }
    return true;
}

void BringFormToFrontByName(const QString &name)
{
    BringFormToFront(name);
}
