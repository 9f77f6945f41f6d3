// A data-aware bilingual check box: checked from its field (see
// DbCheckBoxLink). A click toggles only when the field may be edited, and
// puts the dataset into edit state; leaving the box, or posting the record,
// writes the field. A write that fails keeps the focus on the box.
#pragma once

#include "DbCheckBoxLink.h"
#include "TqalCheckBox.h"

class DataSource;

class TqalDBCheckBox : public TqalCheckBox
{
    Q_OBJECT
public:
    explicit TqalDBCheckBox(QWidget *parent = nullptr);

    DataSource *dataSource() const { return m_link.GetDataSource(); }
    void setDataSource(DataSource *source) { m_link.SetDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString &name) { m_link.SetFieldName(name); }
    QString ValueChecked() const { return m_link.ValueChecked; }
    void setValueChecked(const QString &values);
    QString ValueUnchecked() const { return m_link.ValueUnchecked; }
    void setValueUnchecked(const QString &values);
    bool Readonly() const { return m_readonly; }
    void setReadonly(bool on) { m_readonly = on; }

protected:
    void nextCheckState() override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();

    DbCheckBoxLink m_link;
    bool m_readonly = false;
};
