// The main window's MDI area as the one home of the client's screens.
#include "ScreenHost.h"

#include "toolkit/BringFormToFront.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/core/VelLanguage.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

QPointer<QMdiArea> &area()
{
    static QPointer<QMdiArea> theArea;
    return theArea;
}

// A caption written for a label ("Groups && Users") as a title bar shows it.
QString titleText(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

// A screen whose form manager has no caption of its own is named by its
// caption panel, in both languages, so that its frame's title follows the
// interface language like every other screen's.
void giveCaption(QWidget *form)
{
    TvelForm *fx = TvelForm::of(form);
    if (fx && (!fx->Caption_e().isEmpty() || !fx->Caption_a().isEmpty()))
        return;
    if (!fx && !form->windowTitle().isEmpty())
        return;
    auto *panel = form->findChild<TvelPanel *>(QStringLiteral("pnCaption"));
    if (!panel)
        return;
    const QString english = titleText(panel->Caption_e());
    const QString arabic = titleText(panel->Caption_a());
    if (fx) {
        fx->setCaption_e(english);
        fx->setCaption_a(arabic);
        form->setWindowTitle(fx->isRightToLeft() ? arabic : english);
    } else {
        form->setWindowTitle(Vel::AppRightToLeft() ? arabic : english);
    }
}

// Ties a frame to its screen: the screen closing itself (its Close or Cancel
// button, after a save, or refused at its opening) takes the frame with it;
// the screen's form manager has saved its placement by then. The frame closed
// by its own button closes the screen through Qt and goes by itself.
class FrameLink : public QObject
{
public:
    FrameLink(QMdiSubWindow *frame, QWidget *form) : QObject(frame), m_frame(frame), m_form(form)
    {
        frame->installEventFilter(this);
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        if (watched == m_frame) {
            m_frameClosing = true;
        } else if (watched == m_form) {
            const bool wasHidden = m_form->isHidden();
            QPointer<FrameLink> self = this;
            // Whether the screen agreed to close is known once its close is over.
            QMetaObject::invokeMethod(
                this,
                [self, wasHidden] {
                    if (self)
                        self->afterFormClose(wasHidden);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    void afterFormClose(bool wasHidden)
    {
        const bool frameClosing = m_frameClosing;
        m_frameClosing = false;
        if (frameClosing || !m_frame)
            return;
        const bool closed = !m_form || (!wasHidden && m_form->isHidden());
        if (!closed)
            return;
        QMdiSubWindow *frame = m_frame;
        frame->hide();
        if (QMdiArea *mdi = frame->mdiArea())
            mdi->removeSubWindow(frame);
        frame->deleteLater();
    }

    QPointer<QMdiSubWindow> m_frame;
    QPointer<QWidget> m_form;
    bool m_frameClosing = false;
};

} // namespace

void SetScreenArea(QMdiArea *mdiArea) { area() = mdiArea; }

QMdiArea *ScreenArea() { return area().data(); }

void ShowNewScreen(QWidget *form)
{
    if (!form)
        return;
    giveCaption(form);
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
    new FrameLink(sub, form);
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
