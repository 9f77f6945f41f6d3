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
// second offers are skipped. A second offer is the same event with the same
// key and time: the address alone does not tell it, for a new key sent to
// the parent of the last receiver may live where the last one did (on the
// stack of the one function that sends both). A key whose control opened a
// dialog meanwhile is still the same key when it goes on to the parent.
class KeyPreviewFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const auto *press = static_cast<const QKeyEvent *>(event);
        const Offer offer{press->keyCombination(), press->timestamp()};
        if (event == m_lastEvent && offer == m_lastOffer && m_lastReceiver
            && widget == m_lastReceiver->parentWidget()) {
            m_lastReceiver = widget;
            return false;
        }
        m_lastEvent = event;
        m_lastOffer = offer;
        m_lastReceiver = widget;
        HotKeyDispatcher *dispatcher = HotKeyDispatcher::find(widget);
        if (!dispatcher || !dispatcher->dispatch(static_cast<QKeyEvent *>(event)))
            return false;
        m_lastEvent = nullptr;
        return true;
    }

private:
    struct Offer
    {
        QKeyCombination key;
        quint64 time = 0;
        bool operator==(const Offer &) const = default;
    };
    const QEvent *m_lastEvent = nullptr;
    Offer m_lastOffer;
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
