// The main window's MDI area as the one home of the client's screens.
#include "ScreenHost.h"

#include "toolkit/BringFormToFront.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

QPointer<QMdiArea> &area()
{
    static QPointer<QMdiArea> theArea;
    return theArea;
}

} // namespace

void SetScreenArea(QMdiArea *mdiArea) { area() = mdiArea; }

QMdiArea *ScreenArea() { return area().data(); }

void ShowNewScreen(QWidget *form)
{
    if (!form)
        return;
    QMdiArea *mdi = ScreenArea();
    if (!mdi) {
        form->show();
        return;
    }
    QMdiSubWindow *sub = mdi->addSubWindow(form);
    // The frame goes with its screen; the screen's form manager decides whether
    // the screen itself is freed or only hidden when it closes.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(form->windowIcon());
    form->show();
    sub->show();
    mdi->setActiveSubWindow(sub);
}

void ShowInMainWindow(QWidget *screen)
{
    screen->setAttribute(Qt::WA_DeleteOnClose);
    ShowNewScreen(screen);
}

bool OpenSingleScreen(const QString &name, const std::function<QWidget *()> &create)
{
    if (BringFormToFront(name))
        return true;
    QWidget *form = create ? create() : nullptr;
    if (!form)
        return false;
    if (form->objectName().isEmpty())
        form->setObjectName(name);
    ShowNewScreen(form);
    return true;
}

QList<QWidget *> ScreensInMainWindow()
{
    QList<QWidget *> screens;
    if (QMdiArea *mdi = ScreenArea()) {
        for (QMdiSubWindow *sub : mdi->subWindowList(QMdiArea::CreationOrder)) {
            if (sub->widget())
                screens << sub->widget();
        }
    }
    return screens;
}
