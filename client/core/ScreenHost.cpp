// The main window's MDI area as the one home of the client's screens.
#include "ScreenHost.h"

#include "toolkit/BringFormToFront.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <utility>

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
    FrameLink(QMdiSubWindow *frame, QWidget *form, QMdiSubWindow *opener)
        : QObject(frame), m_frame(frame), m_form(form), m_opener(opener), m_area(frame->mdiArea())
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
            giveBackFocus();
        } else if (watched == m_form) {
            giveBackFocus();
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

    // The screen that opened this one takes the focus back once this one has
    // gone, whichever screen the area would activate by itself.
    // The opener takes the focus as the screen starts closing, before the
    // screen's own close runs (which may bring another screen forward on
    // purpose) and before the area would pick a screen of its own; a screen
    // that refuses to close takes it back.
    void giveBackFocus()
    {
        QMdiArea *mdi = m_area;
        if (!mdi || !m_opener || m_opener == m_frame || m_opener->isHidden()
            || !mdi->subWindowList().contains(m_opener.data()) || mdi->activeSubWindow() != m_frame)
            return;
        mdi->setActiveSubWindow(m_opener);
        QPointer<QMdiSubWindow> frame = m_frame;
        QPointer<QMdiArea> area = mdi;
        QMetaObject::invokeMethod(
            mdi,
            [frame, area] {
                if (area && frame && !frame->isHidden())
                    area->setActiveSubWindow(frame);
            },
            Qt::QueuedConnection);
    }

    QPointer<QMdiSubWindow> m_frame;
    QPointer<QWidget> m_form;
    QPointer<QMdiSubWindow> m_opener;
    QPointer<QMdiArea> m_area;
    bool m_frameClosing = false;
};

// Follows the work area's activations once the screen has its frame, and runs
// the action each time the frame is activated after another screen was: a
// dialog the screen opens takes the activation from the area for a while, and
// the frame's coming back from it is no new activation.
class ReactivationWatch : public QObject
{
public:
    ReactivationWatch(QWidget *screen, std::function<void()> action)
        : QObject(screen), m_screen(screen), m_action(std::move(action))
    {
        screen->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_screen && event->type() == QEvent::Show && !m_frame)
            follow();
        return false;
    }

private:
    void follow()
    {
        m_frame = qobject_cast<QMdiSubWindow *>(m_screen->parentWidget());
        QMdiArea *mdi = m_frame ? m_frame->mdiArea() : nullptr;
        if (!mdi)
            return;
        m_seenActive = mdi->currentSubWindow() == m_frame;
        connect(mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *now) {
            if (!now)
                return;
            if (now != m_frame) {
                m_away = m_seenActive;
                return;
            }
            m_seenActive = true;
            if (!std::exchange(m_away, false))
                return;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_action)
                        m_action();
                },
                Qt::QueuedConnection);
        });
    }

    QWidget *m_screen;
    QPointer<QMdiSubWindow> m_frame;
    std::function<void()> m_action;
    bool m_seenActive = false;
    bool m_away = false; // another screen was activated since this one was
};

// How much wider a list must be to show all its columns (0 when it shows
// them all): the columns' widths against the width of its viewport.
int missingWidth(QAbstractItemView *view)
{
    QHeaderView *header = nullptr;
    if (auto *table = qobject_cast<QTableView *>(view))
        header = table->horizontalHeader();
    else if (auto *tree = qobject_cast<QTreeView *>(view))
        header = tree->header();
    if (!header || header->isHidden() || header->count() == 0)
        return 0;
    int columns = 0;
    for (int i = 0; i < header->count(); ++i) {
        if (!header->isSectionHidden(i))
            columns += header->sectionSize(i);
    }
    return std::max(0, columns - view->viewport()->width());
}

// The widest shortfall among the screen's visible lists.
int missingWidthOf(QWidget *form)
{
    int missing = 0;
    for (QAbstractItemView *view : form->findChildren<QAbstractItemView *>()) {
        if (view->isVisibleTo(form))
            missing = std::max(missing, missingWidth(view));
    }
    return missing;
}

void settleLayout(QWidget *form)
{
    if (QLayout *layout = form->layout())
        layout->activate();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

void FitScreenFrame(QMdiSubWindow *frame)
{
    QMdiArea *mdi = frame ? frame->mdiArea() : nullptr;
    QWidget *form = frame ? frame->widget() : nullptr;
    if (!mdi || !form || frame->isMaximized() || frame->isMinimized())
        return;
    // The main window's own layout first: a panel hidden as the screen was
    // asked for gives the work area its width back.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect area = mdi->viewport()->rect();
    QRect at = frame->geometry();
    // Wider, up to the area, until every list shows all its columns.
    for (int round = 0; round < 4; ++round) {
        settleLayout(form);
        const int missing = missingWidthOf(form);
        if (missing <= 0 || at.width() >= area.width())
            break;
        at.setWidth(std::min(area.width(), at.width() + missing));
        frame->resize(at.size());
    }
    const QSize least = frame->minimumSizeHint().expandedTo(frame->minimumSize());
    at.setWidth(std::max(std::min(at.width(), area.width()), std::min(least.width(), area.width())));
    at.setHeight(std::max(std::min(at.height(), area.height()), std::min(least.height(), area.height())));
    at.moveLeft(std::clamp(at.left(), 0, area.width() - at.width()));
    at.moveTop(std::clamp(at.top(), 0, area.height() - at.height()));
    if (at != frame->geometry())
        frame->setGeometry(at);
}

void SetScreenArea(QMdiArea *mdiArea)
{
    area() = mdiArea;
}

QMdiArea *ScreenArea()
{
    return area().data();
}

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
    QMdiSubWindow *opener = mdi->currentSubWindow();
    QMdiSubWindow *sub = mdi->addSubWindow(form);
    // The frame goes with its screen; the screen's form manager decides whether
    // the screen itself is freed or only hidden when it closes.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(form->windowIcon());
    new FrameLink(sub, form, opener);
    form->show();
    sub->show();
    FitScreenFrame(sub);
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

void WhenReactivated(QWidget *screen, std::function<void()> action)
{
    if (screen)
        new ReactivationWatch(screen, std::move(action));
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
