// Editing a field through the data-aware edit.
#include "TveldbEdit.h"

#include "Guard.h"
#include "platform/os/KeyboardLayouts.h"
#include "toolkit/core/VelLanguage.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/IntegerField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>

// The link drives the edit through these callbacks: data and state changes refresh the text, and a
// request for the record's data writes it back.
TveldbEdit::TveldbEdit(QWidget *parent) : TvelEdit(parent)
{
    m_link.OnDataChange = [this] { showField(); };
    m_link.OnEditingChange = [this] { showField(); };
    m_link.OnUpdateData = [this] { writeField(); };
    m_link.OnFocusControl = [this] { return TakeFieldFocus(this); };
}

namespace {

// A date or a clock time is typed with its separators: the field decides
// which characters it takes, not the edit's number entry.
bool datedField(const ::Field &field)
{
    if (field.DataType() == FieldType::IntegerDate || field.DataType() == FieldType::IntegerTime)
        return true;
    // An integer field counts as dated too when its look is anything but a plain number.
    const auto *number = dynamic_cast<const IntegerField *>(&field);
    return number && number->Look() != IntegerLook::Number;
}

} // namespace

bool TveldbEdit::IsDateBox() const
{
    return TvelEdit::IsDateBox() || (m_link.Field() && datedField(*m_link.Field()));
}

void TveldbEdit::showField()
{
    // Typed text not yet written must survive a refresh, and so must the text being written while
    // the field reports its own change.
    if (m_link.Modified() || m_writing)
        return;
    const ::Field *field = m_link.Field();
    if (!field) {
        clear();
        return;
    }
    if (DataEntry() != TxDataEntry::DeAnything && datedField(*field))
        setDataEntry(TxDataEntry::DeAnything);
    // Setting the same text again would drop the user's selection.
    const QString shown = hasFocus() ? field->Text() : field->DisplayText();
    if (shown != text())
        setText(shown);
}

void TveldbEdit::writeField()
{
    m_writing = true;
    try {
        m_link.Field()->SetText(text());
    } catch (...) {
        // The flag has to fall on failure as well, or showField would ignore every later change.
        // The exception goes on to the caller.
        m_writing = false;
        throw;
    }
    m_writing = false;
}

bool TveldbEdit::changesText(QKeyEvent *event) const
{
    if (event == QKeySequence::Paste || event == QKeySequence::Cut || event == QKeySequence::Undo
        || event == QKeySequence::Redo)
        return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    const QString typed = event->text();
    // Control characters lie below 32 and do not count: Enter (13) is no change, while "A" (65)
    // is.
    return typed.size() == 1 && typed[0].unicode() >= 32;
}

bool TveldbEdit::startEdit()
{
    bool editing = false;
    // A refusal by CanModify and an error caught by RunGuarded both leave editing false, so both
    // end in the beep.
    if (m_link.CanModify())
        RunGuarded([&] { editing = m_link.Edit(); });
    if (!editing)
        QApplication::beep();
    return editing;
}

void TveldbEdit::keyPressEvent(QKeyEvent *event)
{
    // Esc is taken only while there is typed text to undo; otherwise it goes on to the ordinary
    // handling.
    if (event->key() == Qt::Key_Escape && m_link.Modified()) {
        m_link.Reset();
        selectAll();
        event->accept();
        return;
    }
    // Caret movement, copying and an edit without a field need no edit state and go straight to
    // the base class.
    if (!changesText(event) || !m_link.Field()) {
        TvelEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    // Checked before startEdit, so a character the field refuses does not put the dataset into
    // edit state.
    if (typed.size() == 1 && typed[0].unicode() >= 32 && !m_link.Field()->IsValidChar(typed[0])) {
        QApplication::beep();
        event->accept();
        return;
    }
    if (!startEdit()) {
        event->accept();
        return;
    }
    // With the zero selected, the typed character replaces it: 5 typed over 0 gives 5, not 05 or
    // 50.
    if (showsUntouchedZero() && typed.size() == 1 && typed[0].unicode() >= 32)
        selectAll();
    const QString before = text();
    TvelEdit::keyPressEvent(event);
    // A key may change nothing, such as Backspace at the start of the text. Only a real difference
    // marks the link modified, and with that the text as due for writing.
    if (text() != before)
        m_link.SetModified();
}

// Integer fields are not included, so they get neither the keyboard switch nor the replaced zero.
bool TveldbEdit::numericField() const
{
    const ::Field *field = m_link.Field();
    if (!field)
        return false;
    const FieldType type = field->DataType();
    return type == FieldType::Float || type == FieldType::Currency || type == FieldType::BCD;
}

bool TveldbEdit::showsUntouchedZero() const
{
    const ::Field *field = m_link.Field();
    // numericField comes first because it also rules out a missing field. A null value is not a
    // zero, and the text must still be the field's edit text.
    return numericField() && !m_link.Modified() && !field->IsNull() && field->AsCurrency().isZero()
           && text() == field->Text();
}

void TveldbEdit::focusInEvent(QFocusEvent *event)
{
    TvelEdit::focusInEvent(event);
    // Numbers are typed with the English digits and decimal point.
    if (numericField())
        KeyboardLayouts::current().activate(QStringLiteral("00000409"));
    // AlignAbsolute stops Qt from mirroring left and right in a right-to-left layout, which would
    // turn the chosen side round.
    setAlignment(Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    // Entering by Tab selects the whole text; the edit text that replaces the
    // display text stays selected, so typing replaces it.
    const bool wholeSelected = hasSelectedText() && selectedText() == text();
    // The edit has the focus now, so this swaps the display text for the edit text. Setting the
    // text drops the selection, hence the check before it.
    showField();
    if (wholeSelected)
        selectAll();
}

void TveldbEdit::focusOutEvent(QFocusEvent *event)
{
    TvelEdit::focusOutEvent(event);
    // Switching windows or opening a popup does not count as leaving the edit: the typed text
    // stays unwritten and the keyboard layout as it is.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (numericField())
        KeyboardLayouts::current().activate(Vel::AppRightToLeft() ? QStringLiteral("00000401")
                                                                  : QStringLiteral("00000409"));
    // UpdateRecord leads to writeField, and an error there makes RunGuarded return false.
    const bool written = RunGuarded([this] { m_link.UpdateRecord(); });
    if (!written) {
        // The text stays for the user to mend; the edit takes the focus back
        // once the focus change has finished.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
        return;
    }
    // With the focus gone, showField now picks the display text.
    showField();
}
