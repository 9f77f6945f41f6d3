// Values, keys and focus rules of the lookup combos.
#include "LookupComboBase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

LookupComboBase::LookupComboBase(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFixedHeight(21);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit Change(); });
}

int LookupComboBase::indexOfText(const QString &text) const
{
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString LookupComboBase::Data() const
{
    if (m_values.isEmpty())
        return QString();
    const int at = indexOfText(currentText());
    return at >= 0 && at < m_values.size() ? m_values[at] : QString();
}

void LookupComboBase::setData(const QString &value)
{
    int at = -1;
    for (int i = 0; i < m_values.size() && at < 0; ++i) {
        if (m_values[i].compare(value, Qt::CaseInsensitive) == 0)
            at = i;
    }
    setCurrentIndex(at < count() ? at : -1);
    if (currentIndex() < 0)
        setEditText(QString());
}

bool LookupComboBase::TextInItems() const
{
    return indexOfText(currentText()) >= 0;
}

void LookupComboBase::Clear()
{
    clear();
    setEditText(QString());
    m_values.clear();
}

void LookupComboBase::RestoreText()
{
    if (m_entryText.trimmed().isEmpty()) {
        setCurrentIndex(-1);
        setEditText(QString());
    } else {
        setEditText(m_entryText);
    }
    hidePopup();
}

bool LookupComboBase::listOpen() const
{
    return view() && view()->isVisible();
}

void LookupComboBase::keyPressEvent(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    switch (event->key()) {
    case Qt::Key_Insert:
        break;
    case Qt::Key_Backspace:
        setCurrentIndex(-1);
        setEditText(QString());
        emit Change();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (listOpen())
            hidePopup();
        else
            focusNextChild();
        event->accept();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        break;
    case Qt::Key_Escape:
        if (plain) {
            RestoreText();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Delete:
        setEditText(QString());
        event->accept();
        return;
    case Qt::Key_Space:
        if (!listOpen()) {
            showPopup();
            event->accept();
            return;
        }
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!listOpen()) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (plain && !listOpen()) {
            event->key() == Qt::Key_Up ? focusPreviousChild() : focusNextChild();
            event->accept();
            return;
        }
        break;
    default:
        if (plain && !listOpen() && !event->text().isEmpty())
            showPopup();
        break;
    }
    QComboBox::keyPressEvent(event);
}

void LookupComboBase::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    if (!m_refusing)
        m_entryText = currentText();
}

void LookupComboBase::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason || m_refusing)
        return;
    if (m_limitToList && !currentText().trimmed().isEmpty() && !TextInItems()) {
        QApplication::beep();
        m_refusing = true;
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            m_refusing = false;
        });
    }
}
