// The data-action push button: it saves, cancels, adds, edits, deletes,
// moves, refreshes, applies or closes the form on the dataset of its data
// source, or raises its own click event, optionally sends the client
// dataset's changes to the server afterwards, and enables itself by its rule
// as the dataset's state changes. Without a data source it is disabled.
#pragma once

#include "DataBound.h"
#include "TvelBitBtn.h"
#include "TveldbButtonDataLink.h"

class DataSource;

class TveldbBitBtn : public TvelBitBtn, public DataBound
{
    Q_OBJECT
public:
    explicit TveldbBitBtn(QWidget *parent = nullptr);

    DataSource *dataSource() const { return m_link.GetDataSource(); }
    DataSource *boundDataSource() const override { return dataSource(); }
    void setDataSource(DataSource *source);
    TxActionType DataAction() const { return m_link.DataAction(); }
    void setDataAction(TxActionType action) { m_link.SetDataAction(action); }
    TxEnabledWhenType EnabledWhen() const { return m_link.EnabledWhen(); }
    void setEnabledWhen(TxEnabledWhenType when) { m_link.SetEnabledWhen(when); }
    bool ApplyUpdates() const { return m_link.ApplyUpdates(); }
    void setApplyUpdates(bool on) { m_link.SetApplyUpdates(on); }
    TveldbButtonDataLink &dataLink() { return m_link; }

private:
    void onDataClick();

    TveldbButtonDataLink m_link;
};
