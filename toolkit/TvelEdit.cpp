// Typing filter, exit check and accessors of the toolkit's edit.
#include "TvelEdit.h"

#include "Guard.h"
#include "NumberText.h"
#include "VelColor.h"
#include "VelDialogs.h"
#include "VelFonts.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

// Filters what is typed into a single-line edit, checks the text when the focus leaves, and
// converts it to and from integers, floats and dates. keyPressEvent moves the focus or judges a
// character, with acceptsChar for all but the minus sign; focusOutEvent hands a text that fails
// passesExitCheck to refuseExit, which reports it once the focus change is over.
TvelEdit::TvelEdit(QWidget *parent)
    : QLineEdit(parent), m_colorEnabled(Qt::white), m_colorDisabled(VelColor::fromWin(15790320))
{
    setFont(VelFonts::winFont(QStringLiteral("Microsoft Sans Serif"), 11));
    setFixedSizeIndex(1);
    applyColour();
}

int TvelEdit::fixedWidth(int size)
{
    // Size 3 gives 101 + 104 * 2 = 309; 0 tells the callers that the size has no standard width.
    return size >= 1 && size <= 6 ? 101 + 104 * (size - 1) : 0;
}

void TvelEdit::setFixedSizeIndex(int size)
{
    m_fixedSize = size;
    if (fixedWidth(size) > 0)
        setFixedSize(fixedWidth(size), 21);
    else {
        // Lifts the limits that an earlier standard size set, or the edit would stay at that
        // width.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(21);
    }
}

void TvelEdit::setColorEnabled(const QColor &color)
{
    m_colorEnabled = color;
}

void TvelEdit::setColorDisabled(const QColor &color)
{
    m_colorDisabled = color;
}

void TvelEdit::applyColour()
{
    QPalette p = palette();
    const QColor colour = isEnabled() ? m_colorEnabled : m_colorDisabled;
    // All three groups get the same colour, so it depends on isEnabled() alone and not on whether
    // the window is active.
    p.setColor(QPalette::Active, QPalette::Base, colour);
    p.setColor(QPalette::Inactive, QPalette::Base, colour);
    p.setColor(QPalette::Disabled, QPalette::Base, colour);
    setPalette(p);
}

void TvelEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyColour();
}

qint32 TvelEdit::AsInteger() const
{
    // Parsed as 64 bits first, so that 3000000000 is seen to be out of range and gives 0 instead
    // of wrapping.
    const auto value = NumberText::toInt64(text());
    if (!value || *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(*value);
}

void TvelEdit::setAsInteger(qint32 value)
{
    setText(QString::number(value));
}

double TvelEdit::AsFloat() const
{
    return NumberText::toDouble(text()).value_or(0.0);
}

void TvelEdit::setAsFloat(double value)
{
    setText(NumberText::fromDouble(value));
}

double TvelEdit::AsDate() const
{
    if (IsEmpty())
        return 0;
    // The date is checked in its integer form before it is converted to the double.
    const int intDate = Vel::TextToIntDate(text().trimmed());
    return Vel::IsValidIntDate(intDate) ? Vel::IntDateToDate(intDate) : 0;
}

void TvelEdit::setAsDate(double value)
{
    const int intDate = Vel::DateToIntDate(value);
    // A value of 0 empties the edit whatever the conversion gave; any other value without an
    // integer date shows #Error#.
    setText(value == 0 ? QString() : intDate == 0 ? QStringLiteral("#Error#") : Vel::IntDateToText(intDate));
}

bool TvelEdit::acceptsChar(TxDataEntry entry, const QString &text, QChar typed)
{
    if (entry == TxDataEntry::DeAnything)
        return true;
    const QChar c = NumberText::normalized(typed);
    // isDigit() accepts the digits of every script, so the limit of 128 refuses those that are
    // still not ASCII after normalizing.
    if (c.isDigit() && c.unicode() < 128)
        return true;
    if (c == QLatin1Char('-'))
        return text.isEmpty();
    // 1.5 takes no second point, and a whole number takes none at all.
    if (c == QLatin1Char('.') && entry == TxDataEntry::DeFloat)
        return !text.contains(QLatin1Char('.'));
    return false;
}

bool TvelEdit::passesExitCheck() const
{
    const QString trimmed = text().trimmed();
    if (trimmed.isEmpty())
        return true;
    // The typing filter lets through a text that is not yet a number, such as a lone minus sign,
    // and pasting goes past it, so the whole text is parsed here.
    switch (m_dataEntry) {
    case TxDataEntry::DeInteger:
        return NumberText::toInt64(trimmed).has_value();
    case TxDataEntry::DeFloat:
        return NumberText::toDouble(trimmed).has_value();
    case TxDataEntry::DeAnything:
        break;
    }
    return true;
}

void TvelEdit::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is left out of the mask, so the arrows of the numeric keypad move the
    // focus too. With Shift, Ctrl or Alt held, arrows go on to QLineEdit.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (window()->isVisible())
            focusNextChild();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && mods == Qt::NoModifier) {
        event->key() == Qt::Key_Up ? focusPreviousChild() : focusNextChild();
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (typed.size() == 1 && typed[0].unicode() >= 32 && m_dataEntry != TxDataEntry::DeAnything) {
        // Judged on the text the key leaves: a selection is replaced.
        QString rest = text();
        // The caret may stand at either end of a selection, so its start is used: with 23 selected
        // in 1234, at is 1 and rest is 14.
        const qsizetype at = hasSelectedText() ? selectionStart() : cursorPosition();
        if (hasSelectedText())
            rest.remove(selectionStart(), selectedText().size());
        // A minus sign goes at the start of a text without one (typed over
        // a selected number, the selection is what it replaces).
        const bool minus = NumberText::normalized(typed[0]) == QLatin1Char('-');
        // acceptsChar allows a minus in an empty text only. Here 12 with the caret at the start
        // takes one and becomes -12, while -12 takes no second.
        if (minus ? (at != 0 || rest.startsWith(QLatin1Char('-'))) : !acceptsChar(m_dataEntry, rest, typed[0])) {
            QApplication::beep();
            event->accept();
            return;
        }
        // The normalized character is written, so the text holds what was judged.
        insert(QString(NumberText::normalized(typed[0])));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TvelEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The click that gives the focus places the caret after this: the whole
    // text is selected once it is released.
    m_selectAfterClick = event->reason() == Qt::MouseFocusReason && IsDateBox();
    if (IsDateBox() && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
        selectAll();
}

void TvelEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // A drag that has marked part of the text keeps its own selection.
    if (m_selectAfterClick && !hasSelectedText())
        selectAll();
    m_selectAfterClick = false;
}

void TvelEdit::focusOutEvent(QFocusEvent *event)
{
    m_selectAfterClick = false;
    QLineEdit::focusOutEvent(event);
    // Focus lost to another window or a popup (the error box itself) is no exit.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason || m_refusing)
        return;
    if (!passesExitCheck())
        refuseExit();
    RunGuarded([this] { emit Exit(); });
}

void TvelEdit::refuseExit()
{
    // The box is shown after the focus change has finished, never from inside
    // it, so the focus moves that the box causes cannot start another check.
    m_refusing = true;
    // With this as its context, the call is dropped if the edit is destroyed before the event loop
    // gets to it.
    QTimer::singleShot(0, this, [this] {
        setFocus(Qt::OtherFocusReason);
        RunGuarded(
            [] { ShowError(Vel::LangText(QStringLiteral("الرقم غير صحيح."), QStringLiteral("Incorrect number."))); });
        // The box took the focus, so it is asked for again; m_refusing falls only after that, and
        // focus changes up to here skip the exit check.
        setFocus(Qt::OtherFocusReason);
        m_refusing = false;
    });
}
