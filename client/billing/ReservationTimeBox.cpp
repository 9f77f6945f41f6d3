// The reservations' time box: typed times read by the duty times' rule.
#include "client/billing/ReservationTimeBox.h"

#include "domain/patients/MasterDataRules.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

ReservationTimeBox::ReservationTimeBox(QWidget *parent) : QTimeEdit(parent) {}

// Digits collect in m_typed, apart from the time QTimeEdit holds, until takeTyped() turns them
// into a time. With nothing typed, other keys go straight to QTimeEdit.
void ReservationTimeBox::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Shortcuts are not typing. The keypad modifier is not tested, so keypad digits count.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QChar c = text.size() == 1 ? text.at(0) : QChar();
    if (plain && (c.isDigit() || ((c == u':' || c == u'.') && !m_typed.isEmpty()))) {
        // Arabic-Indic digits are taken as the digits they are.
        m_typed += c.isDigit() ? QChar(char16_t(u'0' + c.digitValue())) : c;
        showTyped();
        // "0915" is taken at its last digit. Texts with a separator wait, since "11:3" has four
        // characters too and is not finished.
        if (m_typed.size() == 4 && !m_typed.contains(u':') && !m_typed.contains(u'.'))
            takeTyped();
        event->accept();
        return;
    }
    if (!m_typed.isEmpty()) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            m_typed.chop(1);
            if (m_typed.isEmpty())
                dropTyped();
            else
                showTyped();
            event->accept();
            return;
        case Qt::Key_Escape:
            dropTyped();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            takeTyped();
            event->accept();
            return;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // A refused time keeps the key here; a taken one lets it go on to QTimeEdit.
            if (!takeTyped()) {
                event->accept();
                return;
            }
            break;
        default:
            // The arrows end here: the unfinished digits go first, so the step starts from the
            // stored time.
            dropTyped();
            break;
        }
    }
    QTimeEdit::keyPressEvent(event);
}

void ReservationTimeBox::focusOutEvent(QFocusEvent *event)
{
    if (!m_typed.isEmpty())
        takeTyped();
    QTimeEdit::focusOutEvent(event);
}

bool ReservationTimeBox::takeTyped()
{
    // Emptied before any message is shown: should the message take the focus away, focusOutEvent()
    // finds nothing to take a second time.
    const QString text = std::exchange(m_typed, QString());
    const std::optional<int> t = MasterDataRules::ParseDutyTime(text);
    if (!t) {
        dropTyped();
        ShowError(Vel::LangText(QStringLiteral("الوقت غير صحيح، اكتبه هكذا: 8:30 أو 0830"),
                                QStringLiteral("Incorrect time. Type it as 8:30 or 0830.")));
        return false;
    }
    // Hours and minutes share one number: 830 is 8:30.
    const QTime typedTime(*t / 100, *t % 100);
    // Setting the time the box already has is no change, so the typed digits are cleared by a
    // redraw instead.
    if (typedTime == time())
        dropTyped();
    else
        setTime(typedTime);
    return true;
}

void ReservationTimeBox::dropTyped()
{
    m_typed.clear();
    // The box shows its own time again.
    const QTime t = time();
    // Going a minute away and back makes the box write its text anew; the blocked signals keep
    // this from being seen as a change of time.
    const QSignalBlocker block(this);
    setTime(t.addSecs(60));
    setTime(t);
}

void ReservationTimeBox::showTyped()
{
    // Keeps QTimeEdit from reading the half-typed text as input of its own.
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(int(m_typed.size()));
}
