// Date boxes of the administration screens.
#include "client/admin/DateBox.h"

#include "client/core/DatePickers.h"
#include "common/ClientDates.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QKeyEvent>

// Keeps a date as an integer and mirrors it as text in a read-only edit box. Picking and Backspace
// both end in setDate(), which stores the number and rewrites the text together, so the two agree.
// The text is for display and is not parsed back.
QString DateBoxText(int intDate, bool)
{
    // One form of a date on every screen, in either language.
    return intDate == 0 ? QString() : IntDateToSlashText(intDate);
}

DateBox::DateBox(QWidget *parent, const QString &boxName, const QString &buttonName, bool backspaceClears)
    : QObject(parent), m_backspaceClears(backspaceClears)
{
    // The edit and the button are children of the given parent, not of this object, so the caller
    // places them in its own layout.
    m_edit = new TvelEdit(parent);
    m_edit->setObjectName(boxName);
    m_edit->setReadonly(true);
    // The key press arrives at the edit box, so this object has to watch it to see Backspace.
    m_edit->installEventFilter(this);
    m_button = new TvelBitBtn(parent);
    m_button->setObjectName(buttonName);
    m_button->setCaption_e(QStringLiteral("..."));
    m_button->setCaption_a(QStringLiteral("..."));
    m_button->setFixedWidth(28);
    connect(m_button, &TvelBitBtn::Click, this, [this] { pick(); });
}

void DateBox::setDate(int intDate)
{
    m_date = intDate;
    m_edit->setText(DateBoxText(intDate, Vel::AppRightToLeft()));
}

void DateBox::pick()
{
    // The picker works on a copy; when it is cancelled the stored date and the text stay as they
    // were.
    int date = m_date;
    if (PickDate(date, false))
        setDate(date);
}

bool DateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && m_backspaceClears && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace) {
        setDate(0);
        // True consumes the key press. Other events go on to the edit box as usual.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
