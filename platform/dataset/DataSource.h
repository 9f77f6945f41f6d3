// The data source between a client dataset and its controls: it tells its
// data links and its own handlers when the dataset opens or closes, changes
// state, moves, or a field changes, and asks them to write what they hold
// before a record is posted.
#pragma once

#include "ClientDataSet.h"

#include <functional>
#include <vector>

class DataLink;

class DataSource
{
public:
    DataSource() = default;
    explicit DataSource(ClientDataSet *dataSet) { SetDataSet(dataSet); }
    ~DataSource();
    DataSource(const DataSource &) = delete;
    DataSource &operator=(const DataSource &) = delete;

    ClientDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(ClientDataSet *dataSet);
    // A disabled source tells nobody anything.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    // Controls may start an edit when the user types.
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool on) { m_autoEdit = on; }
    DataSetState State() const { return m_dataSet && m_enabled ? m_dataSet->State() : DataSetState::Inactive; }

    std::function<void(DataSource &)> OnStateChange;
    // `field` is the changed field, or null when the record or the rows changed.
    std::function<void(DataSource &, Field *field)> OnDataChange;
    std::function<void(DataSource &)> OnUpdateData;

private:
    friend class ClientDataSet;
    friend class DataLink;
    void dataEvent(DataEvent event, Field *field, int row);
    bool focusControl(Field *field);
    void addLink(DataLink *link);
    void removeLink(DataLink *link);

    ClientDataSet *m_dataSet = nullptr;
    bool m_enabled = true;
    bool m_autoEdit = true;
    std::vector<DataLink *> m_links;
};
