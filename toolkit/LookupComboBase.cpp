// Values, keys and focus rules of the lookup combos.
#include "LookupComboBase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

LookupComboBase::LookupComboBase(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFixedHeight(21);
    // The typed text is matched by indexNamedBy, never completed in place.
    setCompleter(nullptr);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit Change(); });
    connect(this, &QComboBox::activated, this, [this] { m_typed = false; });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
}

int LookupComboBase::indexNamedBy(const QString &text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return -1;
    const int exact = indexOfText(t);
    if (exact >= 0)
        return exact;
    for (int i = 0; i < count(); ++i)
        if (itemText(i).startsWith(t, Qt::CaseInsensitive))
            return i;
    for (int i = 0; i < count(); ++i)
        if (itemText(i).contains(t, Qt::CaseInsensitive))
            return i;
    return -1;
}

void LookupComboBase::showPopup()
{
    QComboBox::showPopup();
    if (view())
        view()->installEventFilter(this);
}

bool LookupComboBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != view() || event->type() != QEvent::KeyPress || !lineEdit())
        return QComboBox::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    const QString text = key->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() && key->key() != Qt::Key_Return
                           && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Escape;
    if (plain && (printable || key->key() == Qt::Key_Backspace)) {
        // Typed into the text; the list marks the item it names.
        QCoreApplication::sendEvent(lineEdit(), key);
        m_typed = true;
        markNamedItem();
        return true;
    }
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        const QString typed = lineEdit()->text();
        hidePopup();
        setEditText(typed);
        takeTypedText();
        back ? focusPreviousChild() : focusNextChild();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void LookupComboBase::markNamedItem()
{
    const int at = indexNamedBy(lineEdit() ? lineEdit()->text() : QString());
    if (at >= 0 && view())
        view()->setCurrentIndex(model()->index(at, modelColumn(), rootModelIndex()));
}

void LookupComboBase::takeTypedText()
{
    if (!m_typed)
        return;
    m_typed = false;
    const int at = indexNamedBy(currentText());
    if (at < 0)
        return;
    if (at != currentIndex())
        setCurrentIndex(at);
    setEditText(itemText(at));
    emit activated(at);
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
        takeTypedText();
        if (listOpen())
            hidePopup();
        else
            focusNextChild();
        event->accept();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        takeTypedText();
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
        if (plain && !listOpen() && !event->text().isEmpty() && lineEdit()) {
            // The first key typed over a chosen name starts a new one; the
            // list opens on the item the text names.
            if (!m_typed)
                lineEdit()->selectAll();
            QCoreApplication::sendEvent(lineEdit(), event);
            m_typed = true;
            const QString typed = lineEdit()->text();
            showPopup();
            setEditText(typed);
            markNamedItem();
            event->accept();
            return;
        }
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
    takeTypedText();
    if (m_limitToList && !currentText().trimmed().isEmpty() && !TextInItems()) {
        QApplication::beep();
        m_refusing = true;
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            m_refusing = false;
        });
    }
}
