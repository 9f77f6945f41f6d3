// The chain of hot-key controls of a form and the one application filter that
// hands each key press to the dispatcher of the form it happens on.
#include "HotKeyDispatcher.h"

#include "Guard.h"
#include "ShortCut.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <atomic>

namespace {

std::atomic<quint64> nextLoadOrder{1};

// Sees every key press once, before the focused control. Qt offers a key that
// a control ignores to each of its parents in turn, with the same event; those
// second offers are skipped. A press ends with its release: a later press is
// new even when it reaches the parent of the last receiver at the address
// the last event had (events live on the stack of the one function that
// sends them).
class KeyPreviewFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease)
            m_lastEvent = nullptr;
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const QKeyCombination key = static_cast<QKeyEvent *>(event)->keyCombination();
        if (event == m_lastEvent && key == m_lastKey && m_lastReceiver && widget == m_lastReceiver->parentWidget()) {
            m_lastReceiver = widget;
            return false;
        }
        m_lastEvent = event;
        m_lastKey = key;
        m_lastReceiver = widget;
        HotKeyDispatcher *dispatcher = HotKeyDispatcher::find(widget);
        if (!dispatcher || !dispatcher->dispatch(static_cast<QKeyEvent *>(event)))
            return false;
        m_lastEvent = nullptr;
        return true;
    }

private:
    const QEvent *m_lastEvent = nullptr;
    QKeyCombination m_lastKey;
    QPointer<QWidget> m_lastReceiver;
};

void installFilterOnce()
{
    static KeyPreviewFilter *filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new KeyPreviewFilter;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace

HotKeyTarget::HotKeyTarget() : m_loadOrder(nextLoadOrder++) {}

HotKeyDispatcher::HotKeyDispatcher(QWidget *form) : QObject(form)
{
    setObjectName(QStringLiteral("HotKeyDispatcher"));
    installFilterOnce();
}

HotKeyDispatcher *HotKeyDispatcher::of(QWidget *form)
{
    if (auto *existing = form->findChild<HotKeyDispatcher *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new HotKeyDispatcher(form);
}

HotKeyDispatcher *HotKeyDispatcher::find(QWidget *widget)
{
    // A dialog over a form is a window of its own: the form's keys stay out of it.
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto *dispatcher = w->findChild<HotKeyDispatcher *>(QString(), Qt::FindDirectChildrenOnly))
            return dispatcher;
    }
    return nullptr;
}

void HotKeyDispatcher::add(QWidget *control, HotKeyTarget *target)
{
    for (const Entry &entry : m_entries) {
        if (entry.control == control)
            return;
    }
    auto at = m_entries.begin();
    while (at != m_entries.end() && at->target->loadOrder() > target->loadOrder())
        ++at;
    m_entries.insert(at, Entry{control, target});
}

bool HotKeyDispatcher::dispatch(QKeyEvent *event)
{
    const QKeyCombination key = ShortCut::ofEvent(event);
    const QList<Entry> entries = m_entries;
    for (const Entry &entry : entries) {
        if (!entry.control)
            continue;
        if (entry.target->hotKeyEnabled() && !ShortCut::isNone(entry.target->hotKey())
            && entry.target->hotKey() == key) {
            RunGuarded([&] { entry.target->hotKeyPressed(); });
            return true;
        }
    }
    if (!m_formHandler)
        return false;
    bool taken = false;
    if (!RunGuarded([&] { taken = m_formHandler(event); }))
        return true; // the handler refused the key and ended its operation
    return taken;
}

QList<QWidget *> HotKeyDispatcher::chain() const
{
    QList<QWidget *> controls;
    for (const Entry &entry : m_entries) {
        if (entry.control)
            controls.append(entry.control);
    }
    return controls;
}
