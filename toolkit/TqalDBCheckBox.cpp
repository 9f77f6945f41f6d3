// Toggling and writing the field of the data-aware check box.
#include "TqalDBCheckBox.h"

#include "Guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

TqalDBCheckBox::TqalDBCheckBox(QWidget *parent) : TqalCheckBox(parent)
{
    m_link.OnDataChange = [this] { showField(); };
    m_link.OnUpdateData = [this] { m_link.WriteChecked(isChecked()); };
}

void TqalDBCheckBox::setValueChecked(const QString &values)
{
    m_link.ValueChecked = values;
    showField();
}

void TqalDBCheckBox::setValueUnchecked(const QString &values)
{
    m_link.ValueUnchecked = values;
    showField();
}

void TqalDBCheckBox::showField()
{
    if (!m_link.Modified())
        TqalCheckBox::setChecked(m_link.FieldChecked());
}

void TqalDBCheckBox::nextCheckState()
{
    bool editing = false;
    if (!m_readonly && m_link.CanModify())
        RunGuarded([&] { editing = m_link.Edit(); });
    if (!editing) {
        QApplication::beep();
        return;
    }
    TqalCheckBox::nextCheckState();
    m_link.SetModified();
}

void TqalDBCheckBox::focusOutEvent(QFocusEvent *event)
{
    TqalCheckBox::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!RunGuarded([this] { m_link.UpdateRecord(); }))
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}
