// The per-form hot-key dispatcher (the form's key preview). Every key pressed
// anywhere on a form is offered first to the form's hot-key controls, the one
// loaded last first: an enabled control whose key matches takes the key and
// acts, visible or not; a disabled one passes it on. After the controls the
// form's own key handler may take it; otherwise the key goes on to the focused
// control as usual. A form's dispatcher is a child object of the form.
#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

// A control that can be pressed by a hot key. Its load order is its place in
// the order of construction.
class HotKeyTarget
{
public:
    HotKeyTarget();
    virtual ~HotKeyTarget() = default;
    virtual QKeyCombination hotKey() const = 0;
    virtual bool hotKeyEnabled() const = 0;
    // Acts on the key: clicks the control (or closes its modal form).
    virtual void hotKeyPressed() = 0;
    // Joins the chain of the control's form (the form manager calls it when
    // the form is loaded).
    virtual void joinHotKeys() = 0;
    quint64 loadOrder() const { return m_loadOrder; }

private:
    quint64 m_loadOrder;
};

class HotKeyDispatcher : public QObject
{
    Q_OBJECT
public:
    // The form's dispatcher, created on first use.
    static HotKeyDispatcher *of(QWidget *form);
    // The dispatcher of the form a control is on: the nearest ancestor (or the
    // control itself) with one, within the control's window.
    static HotKeyDispatcher *find(QWidget *widget);

    // Puts a control into the chain (once); `control` must also be the target.
    void add(QWidget *control, HotKeyTarget *target);
    // The form's own key handling, after every control; true takes the key.
    void setFormKeyHandler(std::function<bool(QKeyEvent *)> handler) { m_formHandler = std::move(handler); }

    // Offers the key along the chain; true when it was taken.
    bool dispatch(QKeyEvent *event);
    // The controls in the order they see a key.
    QList<QWidget *> chain() const;

private:
    explicit HotKeyDispatcher(QWidget *form);
    struct Entry
    {
        QPointer<QWidget> control;
        HotKeyTarget *target;
    };
    QList<Entry> m_entries; // sorted: the last loaded first
    std::function<bool(QKeyEvent *)> m_formHandler;
};
