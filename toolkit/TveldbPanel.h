// A panel that follows its dataset's state: disabled until it has a data
// source, then enabled by its rule at every change of state: always, while
// editing or inserting, while browsing, or while browsing a dataset that
// holds at least one record.
#pragma once

#include "DataBound.h"
#include "DataActions.h"
#include "TvelPanel.h"
#include "platform/dataset/DataLink.h"

class DataSource;

class TveldbPanel : public TvelPanel, public DataBound
{
    Q_OBJECT
public:
    explicit TveldbPanel(QWidget *parent = nullptr);

    DataSource *dataSource() const { return m_link.GetDataSource(); }
    DataSource *boundDataSource() const override { return dataSource(); }
    void setDataSource(DataSource *source);
    TxEnabledWhenType EnabledWhen() const { return m_when; }
    void setEnabledWhen(TxEnabledWhenType when);

    static bool EnabledIn(TxEnabledWhenType when, DataSetState state, bool hasRecords);

private:
    void follow();

    FieldDataLink m_link;
    TxEnabledWhenType m_when = TxEnabledWhenType::txAllways;
};
