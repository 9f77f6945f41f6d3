// Values, keys and focus rules of the lookup combos.
#include "LookupComboBase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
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

namespace {

// The name of an item shown as "code: name" (the lists that show codes);
// the whole text otherwise.
QString namePart(const QString &item)
{
    const qsizetype colon = item.indexOf(QLatin1String(": "));
    if (colon <= 0 || item.left(colon).contains(u' '))
        return item;
    return item.mid(colon + 2);
}

} // namespace

int LookupComboBase::indexNamedBy(const QString &text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return -1;
    const int exact = indexOfText(t);
    if (exact >= 0)
        return exact;
    // The item's name (without its code) equal, then beginning with the
    // text, then any item holding it.
    for (int i = 0; i < count(); ++i)
        if (namePart(itemText(i)).compare(t, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < count(); ++i)
        if (itemText(i).startsWith(t, Qt::CaseInsensitive) || namePart(itemText(i)).startsWith(t, Qt::CaseInsensitive))
            return i;
    for (int i = 0; i < count(); ++i)
        if (itemText(i).contains(t, Qt::CaseInsensitive))
            return i;
    return -1;
}

void LookupComboBase::showPopup()
{
    // Opening the list chooses nothing: the platform makes the first row the
    // choice of a box that had none (and reports it as chosen), which the
    // user never made. The box keeps its choice, its text and what was typed.
    const int index = currentIndex();
    const QString text = currentText();
    const bool typed = m_typed;
    {
        const QSignalBlocker quiet(this);
        QComboBox::showPopup();
        if (currentIndex() != index)
            setCurrentIndex(index);
        if (currentText() != text)
            setEditText(text);
    }
    m_typed = typed;
    if (view()) {
        view()->installEventFilter(this);
        view()->viewport()->installEventFilter(this);
    }
}

bool LookupComboBase::eventFilter(QObject *watched, QEvent *event)
{
    // A row clicked is the choice, whatever was typed before.
    if (view() && watched == view()->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        m_typed = false;
    // The list hands over its marked row once it is closed (Enter): a name
    // typed marks its item again, whatever row the mouse passed over.
    if (watched == view() && event->type() == QEvent::Hide && m_typed)
        markNamedItem();
    if (watched != view() || event->type() != QEvent::KeyPress || !lineEdit())
        return QComboBox::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    const QString text = key->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() && key->key() != Qt::Key_Return
                           && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Escape;
    if (plain && (printable || key->key() == Qt::Key_Backspace)) {
        // Typed into the text; the list marks the item it names. The first
        // key typed over the name shown starts a new one.
        if (!m_typed && printable)
            lineEdit()->selectAll();
        QCoreApplication::sendEvent(lineEdit(), key);
        m_typed = true;
        markNamedItem();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // The list closed on the typed name, the Tab goes on as one typed
        // into the closed box: to the next control, or to the grid whose
        // cell the box edits.
        closeTakingTypedText();
        QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(this, &again);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // A row chosen with the keys after typing is the choice.
        m_typed = false;
        break;
    default:
        break;
    }
    return QComboBox::eventFilter(watched, event);
}

void LookupComboBase::closeTakingTypedText()
{
    const QString typed = lineEdit()->text();
    hidePopup();
    setEditText(typed);
    takeTypedText();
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
        // A capital letter is typed with Shift: it types all the same.
        if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 && !listOpen()
            && !event->text().isEmpty() && event->text().at(0).isPrint() && lineEdit()) {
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
