// Keys and clicks as a person gives them: each key goes where a keyboard's
// keys go (the open list or menu, else the widget that has the focus), each
// click to a point of a widget, so that a test sees where typing really
// lands rather than where it was meant to go. Letters outside ASCII (Arabic)
// are sent as the Arabic keyboard layout sends them: text with no key code.
// Modal dialogs that open meanwhile are answered by the test (ModalAnswer).
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace userinput {

// The widget the next key goes to: the open popup's, else the focused
// control, else the active window itself (as Qt delivers a key to a window
// whose controls have none of the focus); null when no window is active.
inline QWidget *keyTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget *focused = QApplication::focusWidget())
        return focused;
    return QApplication::activeWindow();
}

// A key typed into a widget: the caret's box of a window that the test
// holds active.
inline void pressOn(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!target) {
        ADD_FAILURE() << "no widget takes the key";
        return;
    }
    QTest::keyClick(target, key, modifiers);
}

inline void typeInto(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        if (!target) {
            ADD_FAILURE() << "no widget takes the keys";
            return;
        }
        if (c.unicode() < 128 && c.isPrint()) {
            QTest::keyClick(target, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(c), {});
        }
    }
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    pressOn(keyTarget(), key, modifiers);
}

// Each letter to wherever the keyboard's keys go at that moment.
inline void type(const QString &text)
{
    for (const QChar c : text)
        typeInto(keyTarget(), QString(c));
}

// A left click at a point of the widget (its centre when none is given).
inline void click(QWidget *widget, QPoint at = QPoint(-1, -1))
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at == QPoint(-1, -1) ? widget->rect().center() : at);
}

// A left click on a cell of a list or grid.
inline void clickCell(QAbstractItemView *view, int row, int column)
{
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// A double click on a cell, as the mouse makes it.
inline void doubleClickCell(QAbstractItemView *view, int row, int column)
{
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// The mouse passing over a row of an open list, as a hand moving the mouse
// does; the row under it is marked.
inline void hover(QAbstractItemView *view, int row)
{
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
}

// While it lives, answers every modal dialog of type T that opens.
template <class T>
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(T &)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = dynamic_cast<T *>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last)
                return;
            m_last = dialog;
            ++m_count;
            m_answer(*dialog);
        });
        m_timer.start();
    }
    int count() const { return m_count; }
    // Answers no further dialog.
    void stop() { m_timer.stop(); }

private:
    std::function<void(T &)> m_answer;
    QTimer m_timer;
    QPointer<T> m_last;
    int m_count = 0;
};

} // namespace userinput
