// The data-aware memo.
#include "client/diagnostics/DbMemo.h"

#include "platform/dataset/Field.h"
#include "toolkit/Guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

// Keeps the memo's text and one dataset field in step through m_link. The link's events call
// showField to copy the field into the box and writeField to copy the box into the field, while
// textChanged reports the user's edits back with SetModified. m_showing marks text set by the code
// itself, so that it is not taken for typing. With a field bound, keys that change the text pass
// startEdit first, so the dataset is in edit state before the text changes.
TDbMemo::TDbMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_link.OnDataChange = [this] { showField(); };
    m_link.OnEditingChange = [this] { showField(); };
    m_link.OnActiveChange = [this] { showField(); };
    m_link.OnUpdateData = [this] { writeField(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        keepWithinLimit();
        m_link.SetModified();
    });
}

void TDbMemo::showField()
{
    // Text typed but not yet written to the field must survive dataset events, so it is not
    // overwritten here.
    if (m_link.Modified())
        return;
    const ::Field *field = m_link.Field();
    const QString text = field ? field->AsString() : QString();
    if (text == toPlainText())
        return;
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

void TDbMemo::writeField()
{
    if (::Field *field = m_link.Field())
        field->SetAsString(toPlainText());
}

bool TDbMemo::startEdit()
{
    bool editing = m_link.Editing();
    if (!editing && m_link.CanModify())
        RunGuarded([&] { editing = m_link.Edit(); });
    if (!editing)
        QApplication::beep();
    return editing;
}

void TDbMemo::keepWithinLimit()
{
    if (m_maxLength <= 0 || toPlainText().size() <= m_maxLength)
        return;
    QTextCursor cursor = textCursor();
    // With a limit of 10, a paste that leaves 14 characters and the cursor at 14 is cut to 10 with
    // the cursor at 10; a later position would lie outside the text.
    const int position = std::min(cursor.position(), m_maxLength);
    m_showing = true;
    setPlainText(toPlainText().left(m_maxLength));
    m_showing = false;
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
    QApplication::beep();
}

void TDbMemo::keyPressEvent(QKeyEvent *event)
{
    const bool changes = event == QKeySequence::Paste || event == QKeySequence::Cut || event == QKeySequence::Undo
                         || event == QKeySequence::Redo || event->key() == Qt::Key_Backspace
                         || event->key() == Qt::Key_Delete || event->key() == Qt::Key_Return
                         || event->key() == Qt::Key_Enter
                         || (event->text().size() == 1 && event->text()[0].unicode() >= 32);
    if (!changes || !m_link.Field()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (!startEdit()) {
        event->accept();
        return;
    }
    // A full memo takes no more characters; replacing a selection is fine.
    const bool adds = event->text().size() == 1 && event->text()[0].unicode() >= 32;
    if (adds && m_maxLength > 0 && toPlainText().size() >= m_maxLength && !textCursor().hasSelection()) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDbMemo::insertFromMimeData(const QMimeData *source)
{
    // A paste by keyboard has already passed this check in keyPressEvent and finds the dataset
    // editing; a paste from the context menu or a drop is checked here first.
    if (!startEdit())
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void TDbMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Switching to another window or opening a popup such as the context menu does not count as
    // leaving the memo, so nothing is written yet.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    RunGuarded([this] { m_link.UpdateRecord(); });
}
