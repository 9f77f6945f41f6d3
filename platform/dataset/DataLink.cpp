/*
 * Carries notices from a data source to the controls attached to it. A link registers with its
 * source, which reports through dataEvent; that picks the virtual call for the event.
 * FieldDataLink resolves its field name to a pointer when the dataset's active state changes, then
 * passes the notices on to the control's handlers. Its modified flag marks typed text that
 * updateData still has to write.
 */
#include "DataLink.h"

#include "DataSource.h"

DataLink::~DataLink()
{
    if (m_source)
        m_source->removeLink(this);
}

void DataLink::SetDataSource(DataSource *source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->removeLink(this);
    m_source = source;
    if (m_source)
        m_source->addLink(this);
    // Sent even when the new source is null, so a subclass lets go of what it held from the old
    // dataset.
    dataEvent(DataEvent::ActiveChanged, nullptr, -1);
}

ClientDataSet *DataLink::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

bool DataLink::Active() const
{
    return m_source && m_source->Enabled() && DataSet() && DataSet()->Active();
}

bool DataLink::Editing() const
{
    if (!Active())
        return false;
    const DataSetState s = DataSet()->State();
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

bool DataLink::Edit()
{
    // An edit or insert already running is left alone and answers true.
    if (Active() && !Editing() && m_source->AutoEdit())
        DataSet()->Edit();
    return Editing();
}

void DataLink::dataEvent(DataEvent event, Field *field, int row)
{
    switch (event) {
    case DataEvent::ActiveChanged:
        activeChanged();
        break;
    case DataEvent::StateChanged:
        editingChanged();
        break;
    case DataEvent::Scrolled:
        dataSetScrolled(row);
        break;
    case DataEvent::FieldChanged:
        recordChanged(field);
        break;
    case DataEvent::UpdateRecord:
        updateData();
        break;
    case DataEvent::RecordChanged:
        recordChanged(nullptr);
        break;
    // Inserted and removed rows arrive here too, and count as a change of the whole dataset.
    default:
        dataSetChanged();
        break;
    }
}

void FieldDataLink::SetFieldName(const QString &name)
{
    m_fieldName = name;
    bind();
    if (OnDataChange)
        OnDataChange();
}

void FieldDataLink::bind()
{
    // Default fields are replaced when the dataset reopens, so the pointer must be looked up again
    // after each change of active state.
    m_field = Active() ? DataSet()->FindField(m_fieldName) : nullptr;
}

void FieldDataLink::Reset()
{
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void FieldDataLink::UpdateRecord()
{
    updateData();
}

bool FieldDataLink::CanModify() const
{
    // Lookup fields can be modified as well as data fields; calculated ones cannot.
    return m_field && !m_field->ReadOnly() && Active() && !DataSet()->ReadOnly()
           && (m_field->Kind() == FieldKind::Data || m_field->Kind() == FieldKind::Lookup);
}

void FieldDataLink::activeChanged()
{
    bind();
    m_modified = false;
    if (OnActiveChange)
        OnActiveChange();
    if (OnDataChange)
        OnDataChange();
}

void FieldDataLink::dataSetChanged()
{
    if (!m_field)
        bind();
    recordChanged(nullptr);
}

void FieldDataLink::recordChanged(::Field *field)
{
    // A null field means the whole record changed, which concerns every link.
    if (field && field != m_field)
        return;
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void FieldDataLink::editingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void FieldDataLink::updateData()
{
    if (!m_modified)
        return;
    if (m_field && OnUpdateData)
        OnUpdateData();
    // Reset after the handler, which an exception from it skips.
    m_modified = false;
}

bool FieldDataLink::focusControl(::Field *field)
{
    return field && field == m_field && OnFocusControl && OnFocusControl();
}
