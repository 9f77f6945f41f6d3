// Toggling and writing the field of the data-aware check box.
#include "TveldbCheckBox.h"

#include "Guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

TveldbCheckBox::TveldbCheckBox(QWidget *parent) : TvelCheckBox(parent)
{
    m_link.OnDataChange = [this] { showField(); };
    m_link.OnUpdateData = [this] { m_link.WriteChecked(isChecked()); };
}

void TveldbCheckBox::setValueChecked(const QString &values)
{
    m_link.ValueChecked = values;
    showField();
}

void TveldbCheckBox::setValueUnchecked(const QString &values)
{
    m_link.ValueUnchecked = values;
    showField();
}

void TveldbCheckBox::showField()
{
    if (!m_link.Modified())
        TvelCheckBox::setChecked(m_link.FieldChecked());
}

void TveldbCheckBox::nextCheckState()
{
    bool editing = false;
    if (!m_readonly && m_link.CanModify())
        RunGuarded([&] { editing = m_link.Edit(); });
    if (!editing) {
        QApplication::beep();
        return;
    }
    TvelCheckBox::nextCheckState();
    m_link.SetModified();
}

void TveldbCheckBox::focusOutEvent(QFocusEvent *event)
{
    TvelCheckBox::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!RunGuarded([this] { m_link.UpdateRecord(); }))
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}
