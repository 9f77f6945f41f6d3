// Enabling the state panel.
#include "TveldbPanel.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

// Enables or disables the panel from its data source's state. Link notices, a new source and a new
// rule all end in follow, which passes the state and the record test to EnabledIn. Without a
// source, follow changes nothing, so the disabled state set here stays.
TveldbPanel::TveldbPanel(QWidget *parent) : TvelPanel(parent)
{
    setEnabled(false);
    m_link.OnEditingChange = [this] { follow(); };
    m_link.OnActiveChange = [this] { follow(); };
}

void TveldbPanel::setDataSource(DataSource *source)
{
    m_link.SetDataSource(source);
    follow();
}

// Before a source is set the rule is only stored; setDataSource applies it later.
void TveldbPanel::setEnabledWhen(TxEnabledWhenType when)
{
    m_when = when;
    if (m_link.GetDataSource())
        follow();
}

bool TveldbPanel::EnabledIn(TxEnabledWhenType when, DataSetState state, bool hasRecords)
{
    switch (when) {
    case TxEnabledWhenType::txAllways:
        return true;
    case TxEnabledWhenType::txEditing:
        return state == DataSetState::Edit || state == DataSetState::Insert;
    case TxEnabledWhenType::txBrowsing:
        return state == DataSetState::Browse;
    case TxEnabledWhenType::txBrowsingNotEmpty:
        return state == DataSetState::Browse && hasRecords;
    }
    // A rule value outside the four cases leaves the panel disabled.
    return false;
}

void TveldbPanel::follow()
{
    DataSource *source = m_link.GetDataSource();
    if (!source)
        return;
    const ClientDataSet *ds = source->DataSet();
    // A null or closed dataset counts as having no records, so IsEmpty is asked only of an open
    // one.
    setEnabled(EnabledIn(m_when, source->State(), ds && ds->Active() && !ds->IsEmpty()));
}
