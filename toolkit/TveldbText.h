// A data-aware bilingual label: shows the display text of its field, the
// Arabic field while it runs right-to-left and the English one otherwise;
// empty without a field.
#pragma once

#include "DataBound.h"
#include "TvelLabel.h"
#include "platform/dataset/DataLink.h"

class DataSource;

class TveldbText : public TvelLabel, public DataBound
{
    Q_OBJECT
public:
    explicit TveldbText(QWidget *parent = nullptr);

    DataSource *dataSource() const { return m_link.GetDataSource(); }
    DataSource *boundDataSource() const override { return dataSource(); }
    void setDataSource(DataSource *source) { m_link.SetDataSource(source); }
    QString DataField_a() const { return m_fieldA; }
    void setDataField_a(const QString &name);
    QString DataField_e() const { return m_fieldE; }
    void setDataField_e(const QString &name);

    QString GetLabelText() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void bindField();
    void showField();

    FieldDataLink m_link;
    QString m_fieldA, m_fieldE;
};
