/*
 * Relays a dataset's events to the attached links first and then to the source's own handlers.
 * Links are held as plain pointers and are not owned. Broadcasts walk a copy of m_links, since a
 * link may detach itself or others while it is being told.
 */
#include "DataSource.h"

#include "DataLink.h"

#include <algorithm>

DataSource::~DataSource()
{
    for (DataLink *link : std::vector<DataLink *>(m_links))
        link->SetDataSource(nullptr);
    if (m_dataSet)
        m_dataSet->removeDataSource(this);
}

void DataSource::SetDataSet(ClientDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addDataSource(this);
    // Sent last, so that links asking for the dataset already find the new one.
    dataEvent(DataEvent::ActiveChanged, nullptr, -1);
}

void DataSource::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    // Links are told directly because dataEvent stays silent once m_enabled is false. The source's
    // own handlers do not run here.
    for (DataLink *link : std::vector<DataLink *>(m_links))
        link->dataEvent(DataEvent::ActiveChanged, nullptr, -1);
}

void DataSource::dataEvent(DataEvent event, Field *field, int row)
{
    if (!m_enabled)
        return;
    for (DataLink *link : std::vector<DataLink *>(m_links))
        link->dataEvent(event, field, row);
    switch (event) {
    case DataEvent::ActiveChanged:
        if (OnStateChange)
            OnStateChange(*this);
        // Opening counts as a data change too; closing reports just the state.
        if (OnDataChange && m_dataSet && m_dataSet->Active())
            OnDataChange(*this, nullptr);
        break;
    case DataEvent::StateChanged:
        if (OnStateChange)
            OnStateChange(*this);
        break;
    case DataEvent::FieldChanged:
        if (OnDataChange)
            OnDataChange(*this, field);
        break;
    case DataEvent::UpdateRecord:
        if (OnUpdateData)
            OnUpdateData(*this);
        break;
    default:
        if (OnDataChange)
            OnDataChange(*this, nullptr);
        break;
    }
}

void DataSource::addLink(DataLink *link)
{
    m_links.push_back(link);
}

void DataSource::removeLink(DataLink *link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

bool DataSource::focusControl(Field *field)
{
    if (!m_enabled)
        return false;
    // The first link that takes the focus ends the search.
    for (DataLink *link : std::vector<DataLink *>(m_links))
        if (link->focusControl(field))
            return true;
    return false;
}
