// The data side shared by the Vel and Qal data-aware check boxes, over the
// check box class each of them shows: checked from its field (see
// DbCheckBoxLink); a click toggles only when the field may be edited, and puts
// the dataset into edit state; leaving the box, or posting the record, writes
// the field. A write that fails keeps the focus on the box.
#pragma once

#include "DataBound.h"
#include "DbCheckBoxLink.h"
#include "Guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

class DataSource;

template <typename Box>
class DataCheckBox : public Box, public DataBound
{
public:
    explicit DataCheckBox(QWidget *parent = nullptr) : Box(parent)
    {
        m_link.OnDataChange = [this] { showField(); };
        m_link.OnUpdateData = [this] { m_link.WriteChecked(this->isChecked()); };
        m_link.OnFocusControl = [this] { return TakeFieldFocus(this); };
    }

    DataSource *dataSource() const { return m_link.GetDataSource(); }
    DataSource *boundDataSource() const override { return dataSource(); }
    void setDataSource(DataSource *source) { m_link.SetDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString &name) { m_link.SetFieldName(name); }
    QString ValueChecked() const { return m_link.ValueChecked; }
    void setValueChecked(const QString &values)
    {
        m_link.ValueChecked = values;
        showField();
    }
    QString ValueUnchecked() const { return m_link.ValueUnchecked; }
    void setValueUnchecked(const QString &values)
    {
        m_link.ValueUnchecked = values;
        showField();
    }
    bool Readonly() const { return m_readonly; }
    void setReadonly(bool on) { m_readonly = on; }

protected:
    void nextCheckState() override
    {
        bool editing = false;
        if (!m_readonly && m_link.CanModify())
            RunGuarded([&] { editing = m_link.Edit(); });
        if (!editing) {
            QApplication::beep();
            return;
        }
        Box::nextCheckState();
        m_link.SetModified();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        Box::focusOutEvent(event);
        if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
            return;
        if (!RunGuarded([this] { m_link.UpdateRecord(); }))
            QTimer::singleShot(0, this, [this] { this->setFocus(Qt::OtherFocusReason); });
    }

private:
    void showField()
    {
        if (!m_link.Modified())
            Box::setChecked(m_link.FieldChecked());
    }

    DbCheckBoxLink m_link;
    bool m_readonly = false;
};
