// The form manager's placement, language switch, first show and activation,
// close checks and texture.
#include "TvelForm.h"

#include "toolkit/core/VelLanguage.h"
#include "DataBound.h"
#include "FormDataSet.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "Guard.h"
#include "HotKeyDispatcher.h"
#include "PlacementIni.h"
#include "TvelLabel.h"
#include "VelDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <memory>
#include <set>
#include <vector>

namespace {

// Tells whether a layout, or one nested in it, manages the widget. Spacers have neither widget nor
// layout, and the null layout ends the recursion with false.
bool layoutHolds(const QLayout *layout, const QWidget *widget)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || layoutHolds(item->layout(), widget))
            return true;
    }
    return false;
}

// Containers whose children the form places itself; the children of other
// widgets (tab widgets, combo boxes, scroll areas) are placed by their owner.
bool isMirrorContainer(const QWidget *widget)
{
    // QWidget and QFrame are matched by exact class, because labels, scroll areas and many others
    // derive from them; the classes given by name are matched with their descendants.
    const QMetaObject *meta = widget->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject || widget->inherits("QGroupBox")
           || widget->inherits("TvelPanel") || widget->inherits("TvelTabSheet");
}

// A client dataset that the form's data-aware controls show.
class BoundDataSet : public FormDataSet
{
public:
    // Keeps a reference only, so the wrapper must not outlive the dataset; FormDataSets makes
    // wrappers afresh for each pass.
    explicit BoundDataSet(ClientDataSet &dataSet) : m_ds(dataSet) {}
    QString dataSetName() const override { return m_ds.Name().isEmpty() ? m_ds.ProviderName() : m_ds.Name(); }
    bool hasUnsavedChanges() const override
    {
        // A record being edited, or posted changes not yet sent to the server.
        const DataSetState state = m_ds.State();
        // An open edit counts for any dataset, the change count only where there is a remote
        // server: 3 posted changes in a dataset without one are not unsaved.
        return state == DataSetState::Edit || state == DataSetState::Insert
               || (m_ds.RemoteServer() && m_ds.ChangeCount() > 0);
    }
    void refreshData() override
    {
        if (m_ds.Active() && m_ds.RemoteServer())
            m_ds.Refresh();
    }

private:
    ClientDataSet &m_ds;
};

// The form's datasets in the order of its children: the objects that are
// datasets themselves and, once each, the client datasets its data-aware
// controls show.
class FormDataSets
{
public:
    explicit FormDataSets(QWidget *form)
    {
        std::set<const ClientDataSet *> seen;
        for (QObject *child : form->findChildren<QObject *>()) {
            if (auto *dataSet = dynamic_cast<FormDataSet *>(child))
                m_items.push_back(dataSet);
            auto *bound = dynamic_cast<DataBound *>(child);
            DataSource *source = bound ? bound->boundDataSource() : nullptr;
            ClientDataSet *dataSet = source ? source->DataSet() : nullptr;
            // insert reports whether the dataset is new, so ten controls showing one dataset give
            // one entry.
            if (dataSet && seen.insert(dataSet).second) {
                // m_items mixes borrowed pointers with wrappers held by m_owned. Each wrapper has
                // its own allocation, so its address stays valid while the vector grows.
                m_owned.push_back(std::make_unique<BoundDataSet>(*dataSet));
                m_items.push_back(m_owned.back().get());
            }
        }
    }
    const std::vector<FormDataSet *> &items() const { return m_items; }

private:
    std::vector<FormDataSet *> m_items;
    std::vector<std::unique_ptr<BoundDataSet>> m_owned;
};

// Runs `activate` whenever the main window's frame around a screen becomes
// the active frame.
void whenFrameActivated(QMdiSubWindow *frame, QObject *context, std::function<void()> activate)
{
    QObject::connect(frame, &QMdiSubWindow::windowStateChanged, context,
                     [activate = std::move(activate)](Qt::WindowStates before, Qt::WindowStates now) {
                         // The signal also reports maximizing and minimizing; only the step from
                         // inactive to active counts. The connection ends with its context object.
                         if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                             activate();
                     });
}

} // namespace

// Manages one form as its child object and follows it through an event filter. Polish loads it,
// Show places it and asks whether it may open, the first activation may refresh its data, and
// Close checks for changes and saves the placement. The first language and caption are taken from
// the form's present direction and title.
TvelForm::TvelForm(QWidget *form, const QString &name) : QObject(form), m_form(form), m_menuItems(form)
{
    if (!form)
        ShowErrorAbort(QStringLiteral(".Create: Only Allowed for TForm classes."));
    // The base constructor has already made this object a child of the form, so the search finds
    // it too and must pass over it.
    for (TvelForm *other : form->findChildren<TvelForm *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != this)
            ShowErrorAbort(QStringLiteral(".Create: Only one TxForm class is allowed for each form."));
    }
    setObjectName(name);
    m_ownerName = form->objectName();
    // The form keeps its own direction: it changes only through the language switch.
    form->setLayoutDirection(form->layoutDirection());
    const bool mdiChild = qobject_cast<QMdiSubWindow *>(form->parentWidget()) != nullptr;
    // A screen in a sub-window starts with remembered position and size, any other form with
    // centring.
    m_options = mdiChild ? TxFormOptions(FoSavePosition | FoSaveSize) : TxFormOptions(FoAutoCenter);
    if (form->layoutDirection() == Qt::RightToLeft) {
        m_lang = Qt::RightToLeft;
        m_capA = form->windowTitle();
    } else {
        m_lang = Qt::LeftToRight;
        m_capE = form->windowTitle();
    }
    form->installEventFilter(this);
}

// Nothing is written for a form that never loaded, or when FormClose has already saved the
// placement.
TvelForm::~TvelForm()
{
    // A form destroyed without closing (with the main window at the end of the
    // program) keeps its placement too. The form is still whole here: its
    // children go before its own data.
    if (m_loaded && !m_placementSaved) {
        SavePosition();
        SaveSize();
    }
}

TvelForm *TvelForm::of(const QWidget *form)
{
    return form ? form->findChild<TvelForm *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Both captions are stored, but only that of the current language reaches the title; setLanguage
// shows the other when it switches.
void TvelForm::setCaption_a(const QString &caption)
{
    if (caption == m_capA)
        return;
    m_capA = caption;
    if (isRightToLeft())
        m_form->setWindowTitle(caption);
}

void TvelForm::setCaption_e(const QString &caption)
{
    if (caption == m_capE)
        return;
    m_capE = caption;
    if (!isRightToLeft())
        m_form->setWindowTitle(caption);
}

void TvelForm::setTexture(const QPixmap &texture)
{
    m_texture = texture;
    m_form->update();
}

void TvelForm::setTile(bool tile)
{
    m_tile = tile;
    m_form->update();
}

void TvelForm::setOnKeyDown(std::function<bool(QKeyEvent *)> handler)
{
    HotKeyDispatcher::of(m_form)->setFormKeyHandler(std::move(handler));
}

QString TvelForm::sectionName() const
{
    // The owner name taken earlier wins over the form's present one, so renaming the form later
    // does not change its section. Form Orders with manager Main uses the section Orders.Main.
    const QString owner = m_ownerName.isEmpty() ? m_form->objectName() : m_ownerName;
    return owner + QLatin1Char('.') + objectName();
}

void TvelForm::Loaded()
{
    if (m_loaded)
        return;
    // Set before the work, so a further Polish, even one caused by the steps below, returns at
    // once.
    m_loaded = true;
    if (m_ownerName.isEmpty())
        m_ownerName = m_form->objectName();
    m_menuItems.ResolveMenuItems();
    // A screen inside the main window is activated through its sub-window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget())) {
        m_subWindow = sub;
        whenFrameActivated(sub, this, [this] { FormActivate(); });
    }
    // Reaches controls on pages not shown yet as well, whose own Polish event is still to come, so
    // their hot keys work from the start.
    for (QWidget *child : m_form->findChildren<QWidget *>()) {
        if (auto *target = dynamic_cast<HotKeyTarget *>(child))
            target->joinHotKeys();
    }
    // Comes before the language switch, because mirrorChildren reckons from the form's width and
    // would misplace controls if the size changed afterwards.
    LoadPlacement();
    setLanguage(Vel::AppRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // setLanguage returns early if the form already has the language, so the menus are updated
    // here in any case.
    UpdateAllMenus();
    // Labels take the font of the application's language, whatever their captions.
    for (TvelLabel *label : m_form->findChildren<TvelLabel *>()) {
        label->setFont(Vel::AppRightToLeft() ? label->Font_a() : label->Font_e());
        if (label->AutoSize())
            label->adjustToText();
    }
}

// Gives the widget whose geometry counts: the sub-window around the form, or else the form. The
// parent is examined as well, for calls made before m_subWindow is set.
QWidget *TvelForm::placed() const
{
    if (m_subWindow)
        return m_subWindow;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget()))
        return sub;
    return m_form;
}

QRect TvelForm::placementArea() const
{
    QWidget *widget = placed();
    // A sub-window is placed in its parent's own coordinates, a top-level window in those of its
    // screen.
    if (!widget->isWindow() && widget->parentWidget())
        return widget->parentWidget()->rect();
    QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

void TvelForm::LoadPlacement()
{
    QWidget *widget = placed();
    const QString section = sectionName();
    int left = widget->x(), top = widget->y(), width = widget->width(), height = widget->height();
    // A window its designer gave no size (a dialog of a layout) takes the
    // size its layout asks for, never the platform's first guess.
    if (widget == m_form && widget->isWindow() && !widget->testAttribute(Qt::WA_Resized)) {
        const QSize natural = widget->sizeHint().expandedTo(widget->minimumSize());
        // Without a usable size hint or minimum this is empty, and the present size stays.
        if (!natural.isEmpty()) {
            width = natural.width();
            height = natural.height();
        }
    }
    if (m_options & FoSaveSize) {
        // Nothing saved: the designed (or natural) size stays.
        const int savedWidth = PlacementIni::readInt(section, QStringLiteral("Width"), 0);
        const int savedHeight = PlacementIni::readInt(section, QStringLiteral("Height"), 0);
        width = savedWidth != 0 ? savedWidth : width;
        height = savedHeight != 0 ? savedHeight : height;
    }
    if (m_options & FoSavePosition) {
        // Without saved values both become 0, which the next test takes as no position and answers
        // by centring.
        left = PlacementIni::readInt(section, QStringLiteral("Left"), 0);
        top = PlacementIni::readInt(section, QStringLiteral("Top"), 0);
    }
    if ((m_options & FoAutoCenter) || (left == 0 && top == 0)) {
        const QRect area = placementArea();
        // Centred across, but only a third of the free height down: 400 x 300 in an area of 1024 x
        // 768 at the origin gives left 312 and top 156.
        left = area.left() + (area.width() - width) / 2;
        top = area.top() + (area.height() - height) / 3;
    }
    widget->resize(width, height);
    widget->move(left, top);
    // Comes last, so that the size and position set above remain the ones to restore to.
    if ((m_options & FoSaveSize) && PlacementIni::readBool(section, QStringLiteral("Maximized"), false))
        widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
}

void TvelForm::SavePosition()
{
    if (!(m_options & FoSavePosition))
        return;
    QWidget *widget = placed();
    // For a maximized top-level window the restored geometry is taken, or its normal place would
    // be lost.
    const QRect normal = widget->isWindow() && widget->isMaximized() ? widget->normalGeometry() : widget->geometry();
    // pos() includes the window frame, as move() in LoadPlacement expects. Saving geometry()
    // instead would shift the window by its title bar at each opening.
    const QPoint at = widget->isWindow() && !widget->isMaximized() ? widget->pos() : normal.topLeft();
    PlacementIni::write(sectionName(), QStringLiteral("Left"), QString::number(at.x()));
    PlacementIni::write(sectionName(), QStringLiteral("Top"), QString::number(at.y()));
}

void TvelForm::SaveSize()
{
    if (!(m_options & FoSaveSize))
        return;
    QWidget *widget = placed();
    const bool maximized = widget->isMaximized();
    const QSize size = maximized && widget->isWindow() ? widget->normalGeometry().size() : widget->size();
    PlacementIni::write(sectionName(), QStringLiteral("Width"), QString::number(size.width()));
    PlacementIni::write(sectionName(), QStringLiteral("Height"), QString::number(size.height()));
    PlacementIni::write(sectionName(), QStringLiteral("Maximized"),
                        maximized ? QStringLiteral("True") : QStringLiteral("False"));
}

void TvelForm::setLanguage(Qt::LayoutDirection language)
{
    if (m_locked || language == m_lang)
        return;
    // mirrorChildren turns positions over each time it runs, so a form that already has the
    // direction must not get there.
    if ((m_form->layoutDirection() == Qt::RightToLeft) == (language == Qt::RightToLeft))
        return;
    // Repainting is held back while the controls move one by one; the former setting is restored,
    // so a caller's own hold remains.
    const bool updates = m_form->updatesEnabled();
    m_form->setUpdatesEnabled(false);
    m_lang = language;
    m_form->setLayoutDirection(language);
    m_form->setWindowTitle(isRightToLeft() ? m_capA : m_capE);
    UpdateAllMenus();
    mirrorChildren(m_form);
    m_form->setUpdatesEnabled(updates);
    if (m_onLangChange && m_form->isActiveWindow())
        RunGuarded([this] { m_onLangChange(this); });
}

void TvelForm::mirrorChildren(QWidget *parent)
{
    for (QWidget *child : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        // In a parent 400 wide, a child at 10 with width 100 goes to 290, and the next switch
        // brings it back to 10. Children in a layout are left out, since Qt mirrors layouts
        // itself.
        if (!layoutHolds(parent->layout(), child))
            child->move(parent->width() - child->x() - child->width(), child->y());
        if (isMirrorContainer(child))
            mirrorChildren(child);
    }
}

// Drives the manager from the form's events. They go on to the form afterwards, except for a Close
// that was refused or ignored, which ends here.
bool TvelForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_form)
        return false;
    switch (event->type()) {
    case QEvent::Polish:
        Loaded();
        break;
    case QEvent::Show: {
        // A form loaded before it was put in the main window's frame is
        // placed and activated through that frame from now on.
        QMdiSubWindow *framedNow = nullptr;
        if (!m_subWindow) {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget())) {
                m_subWindow = sub;
                whenFrameActivated(sub, this, [this] { FormActivate(); });
                framedNow = sub;
            }
        }
        // A form shown again may be moved again, so its placement has to be saved anew.
        m_placementSaved = false;
        // A spontaneous show comes from the window system, as on restoring a minimized window, and
        // is no opening.
        if (!event->spontaneous())
            FormShow();
        // The main window activates a new frame as it shows it, before its
        // screen's first show: the screen is activated now, after its show.
        if (framedNow && m_opened && (framedNow->windowState() & Qt::WindowActive))
            FormActivate();
        break;
    }
    case QEvent::WindowActivate:
        FormActivate();
        break;
    case QEvent::Resize:
        if (!m_texture.isNull())
            m_form->update();
        if (m_onResize)
            RunGuarded([this] { m_onResize(m_form); });
        break;
    case QEvent::Paint:
        // Runs before the form's own paint event, so whatever the form draws lies on top of the
        // texture.
        paintTexture();
        break;
    case QEvent::Close:
        if (!FormCloseQuery()) {
            event->ignore();
            return true;
        }
        FormClose(event);
        // FormClose ignores the event for None and Minimize; it is then stopped here, before the
        // form's closeEvent could accept it.
        return !event->isAccepted();
    default:
        break;
    }
    return false;
}

void TvelForm::FormShow()
{
    // Until the first activation, and at the first show in any case: a screen
    // in the main window's frame may be activated through its frame before
    // its first show reaches it.
    if (!m_firstStart && m_showDone)
        return;
    m_showDone = true;
    // Repeated after Loaded, since the form may have been put into a sub-window in between, and
    // placed() then gives another widget.
    LoadPlacement();
    if (!m_beforeOpen) {
        m_opened = true;
        return;
    }
    bool cancel = false;
    // A handler that fails counts as a refusal to open.
    if (!RunGuarded([&] { m_beforeOpen(m_form, cancel); }))
        cancel = true;
    if (!cancel) {
        m_opened = true;
        return;
    }
    // The close is queued because the form is still handling its Show event; the QPointer covers a
    // form deleted before then.
    QPointer<QWidget> form = m_form;
    QMetaObject::invokeMethod(
        m_form,
        [form] {
            if (form)
                form->close();
        },
        Qt::QueuedConnection);
    // Override cursors are stacked, so they are taken off until none is left.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TvelForm::FormActivate()
{
    // Without FoAutoCenter the handler runs at every activation and nothing is refreshed; with it,
    // the part below runs once.
    if (!(m_options & FoAutoCenter)) {
        if (m_onActivate)
            RunGuarded([this] { m_onActivate(m_form); });
        return;
    }
    if (!m_firstStart)
        return;
    // Cleared before the refresh and the handler, as either may cause another activation.
    m_firstStart = false;
    if (m_options & FoRefreshData) {
        const FormDataSets dataSets(m_form);
        for (FormDataSet *dataSet : dataSets.items()) {
            // A refresh could cost the user the changes already begun here.
            if (dataSet->hasUnsavedChanges())
                continue;
            // One dataset that fails to refresh must not hold up the others or the handler.
            try {
                dataSet->refreshData();
            } catch (...) {
            }
        }
    }
    if (m_onActivate)
        RunGuarded([this] { m_onActivate(m_form); });
}

// Makes the same test as FormCloseQuery, but without a message and whatever the options say.
bool TvelForm::HoldsUnsavedChanges() const
{
    const FormDataSets dataSets(m_form);
    for (FormDataSet *dataSet : dataSets.items()) {
        if (dataSet->hasUnsavedChanges())
            return true;
    }
    return false;
}

bool TvelForm::FormCloseQuery()
{
    if (m_options & FoCheckModified) {
        const FormDataSets dataSets(m_form);
        for (FormDataSet *dataSet : dataSets.items()) {
            if (!dataSet->hasUnsavedChanges())
                continue;
            const QString message = isRightToLeft() ? QStringLiteral("من فضلك قم بحفظ أو إهمال التعديلات أولاً.")
                                                    : QStringLiteral("Please save or cancel changes first.");
            // Names the first dataset with changes and looks no further. The guard matters because
            // Qt cannot cope with exceptions leaving an event handler.
            RunGuarded([&] { ShowErrorAbort(dataSet->dataSetName() + QStringLiteral("\r\n") + message); });
            return false;
        }
    }
    bool canClose = true;
    // Asked only after the datasets have passed; a handler that fails keeps the form open.
    if (m_onCloseQuery && !RunGuarded([&] { m_onCloseQuery(m_form, canClose); }))
        canClose = false;
    return canClose;
}

void TvelForm::FormClose(QEvent *event)
{
    // The option only proposes the action, and the handler may replace it.
    CloseAction action = (m_options & FoAutoFree) ? CloseAction::Free : CloseAction::Hide;
    if (m_onClose)
        RunGuarded([&] { m_onClose(m_form, action); });
    if (action == CloseAction::None || action == CloseAction::Minimize) {
        event->ignore();
        if (action == CloseAction::Minimize)
            placed()->showMinimized();
        return;
    }
    event->accept();
    // Saved while the form still has its geometry; the flag then keeps the destructor from writing
    // it again.
    SavePosition();
    SaveSize();
    m_placementSaved = true;
    if (action == CloseAction::Free) {
        // Qt reads this attribute once the close is accepted. The sub-window gets it too, or an
        // empty frame could outlive its form.
        m_form->setAttribute(Qt::WA_DeleteOnClose);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget()))
            sub->setAttribute(Qt::WA_DeleteOnClose);
    }
}

void TvelForm::paintTexture()
{
    if (m_texture.isNull())
        return;
    QPainter painter(m_form);
    const QRect area = m_form->rect();
    if (!m_tile) {
        painter.drawPixmap(area, m_texture);
        return;
    }
    // Whole tiles are drawn and the painter clips the last ones: a width of 250 with tiles of 100
    // draws at 0, 100 and 200.
    for (int y = 0; y < area.height(); y += m_texture.height()) {
        for (int x = 0; x < area.width(); x += m_texture.width())
            painter.drawPixmap(x, y, m_texture);
    }
}
