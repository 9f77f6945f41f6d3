// A drop list of fixed bilingual items bound to a field: item i stands for
// line i of the value list. It shows the item whose value is the field's text
// (a Boolean field's "-1" or "0"), and a choice of the user writes that value
// into the field when the field may be edited. Only its own items are accepted.
#pragma once

#include "DataBound.h"
#include "TvelCustomLookupCombo.h"
#include "platform/dataset/DataLink.h"

class DataSource;

class TveldbFixedDropList : public TvelCustomLookupCombo, public DataBound
{
    Q_OBJECT
public:
    explicit TveldbFixedDropList(QWidget *parent = nullptr);

    DataSource *dataSource() const { return m_link.GetDataSource(); }
    DataSource *boundDataSource() const override { return dataSource(); }
    void setDataSource(DataSource *source) { m_link.SetDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString &name) { m_link.SetFieldName(name); }

    // The text of a field as the list compares it with its values.
    static QString fieldValue(const ::Field &field);

private:
    void showField();
    void chosen();

    FieldDataLink m_link;
    bool m_writing = false;
};
