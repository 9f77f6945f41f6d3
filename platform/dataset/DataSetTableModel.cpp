/*
 * Shows an open dataset to Qt views as a flat table. A private link receives the data source's
 * events and hands them to onEvent, which turns them into model signals and keeps the cached row
 * and column counts in step. Reads map a view row to a dataset row, make that record active and
 * then ask the Field for its text or value. Writes move the dataset's own cursor to the row, start
 * an edit through the link and give the text to the field. The cached counts can differ from the
 * dataset's live ones between events, so cell reads check against both.
 */
#include "DataSetTableModel.h"

#include "DataLink.h"
#include "DataSource.h"
#include "DatabaseError.h"
#include "platform/base/SilentAbort.h"

// Being nested, the link can pass events to the model's private onEvent without the model itself
// becoming a DataLink.
class DataSetTableModel::Link : public DataLink
{
public:
    explicit Link(DataSetTableModel &model) : m_model(model) {}

protected:
    void dataEvent(DataEvent event, Field *field, int row) override { m_model.onEvent(event, field, row); }

private:
    // The model owns the link through m_link, so the link does not outlive what it refers to.
    DataSetTableModel &m_model;
};

DataSetTableModel::DataSetTableModel(QObject *parent)
    : QAbstractTableModel(parent), m_link(std::make_unique<Link>(*this))
{}

// Defaulted here and not in the header because deleting m_link needs the complete Link type.
DataSetTableModel::~DataSetTableModel() = default;

void DataSetTableModel::SetDataSource(DataSource *source)
{
    m_link->SetDataSource(source);
    // Another source can mean other rows and columns, so the counts are taken again and views drop
    // their old indexes.
    reset();
}

DataSource *DataSetTableModel::GetDataSource() const
{
    return m_link->GetDataSource();
}

ClientDataSet *DataSetTableModel::DataSet() const
{
    // Null stands for a closed or absent dataset; the other methods then act as an empty table.
    return m_link->Active() ? m_link->DataSet() : nullptr;
}

Field *DataSetTableModel::fieldAt(int column) const
{
    ClientDataSet *ds = DataSet();
    // The column is checked against the cached count and the live one, which can differ until the
    // next reset.
    return ds && column >= 0 && column < m_columns && column < ds->FieldCount() ? ds->Fields(column) : nullptr;
}

int DataSetTableModel::columnOf(const QString &fieldName) const
{
    ClientDataSet *ds = DataSet();
    Field *f = ds ? ds->FindField(fieldName) : nullptr;
    return f ? f->Index() : -1;
}

int DataSetTableModel::currentRow() const
{
    ClientDataSet *ds = DataSet();
    return ds ? ds->CurrentRow() : -1;
}

void DataSetTableModel::withRecord(int row, const std::function<void()> &paint) const
{
    ClientDataSet *ds = DataSet();
    if (!ds)
        return;
    // The scope has to outlive the paint call. The row goes to the dataset as given, without the
    // shift datasetRow applies.
    ClientDataSet::ActiveRecordScope scope(*ds, row);
    paint();
}

void DataSetTableModel::reset()
{
    beginResetModel();
    ClientDataSet *ds = DataSet();
    // Qt requires the counts to change between the begin and end calls, when views ask for
    // nothing.
    m_rows = ds ? ds->RowCount() : 0;
    m_columns = ds ? ds->FieldCount() : 0;
    endResetModel();
}

void DataSetTableModel::onEvent(DataEvent event, Field *field, int row)
{
    switch (event) {
    case DataEvent::RowInserted:
        // A row equal to m_rows is an append. With 5 rows, 0 to 5 are accepted; 6 means the counts
        // have drifted apart, and a reset takes them afresh.
        if (row < 0 || row > m_rows)
            return reset();
        // The dataset holds the new row already; until the views have heard
        // of it, the model still shows the rows as they were.
        m_insertedAt = row;
        beginInsertRows(QModelIndex(), row, row);
        // The shift ends before endInsertRows, because from then on views may read the new row and
        // both numberings agree again.
        m_insertedAt = -1;
        ++m_rows;
        endInsertRows();
        break;
    case DataEvent::RowRemoved:
        if (row < 0 || row >= m_rows)
            return reset();
        // The record has already left the dataset while the views still count it, so reads made
        // during beginRemoveRows need the shift in datasetRow.
        m_removedAt = row;
        beginRemoveRows(QModelIndex(), row, row);
        m_removedAt = -1;
        --m_rows;
        endRemoveRows();
        break;
    case DataEvent::FieldChanged:
        if (field && row >= 0 && row < m_rows && field->Index() < m_columns) {
            const QModelIndex cell = index(row, field->Index());
            emit dataChanged(cell, cell);
        }
        break;
    case DataEvent::RecordChanged:
        if (row >= 0 && row < m_rows && m_columns > 0)
            emit dataChanged(index(row, 0), index(row, m_columns - 1));
        break;
    case DataEvent::Scrolled:
        emit currentRowChanged(row);
        break;
    case DataEvent::StateChanged:
    case DataEvent::UpdateRecord:
        break;
    case DataEvent::ActiveChanged:
    case DataEvent::DataSetChanged:
        reset();
        // A reset makes views forget their current index, so the row is announced again, as -1
        // when the dataset is closed.
        emit currentRowChanged(currentRow());
        break;
    }
}

int DataSetTableModel::rowCount(const QModelIndex &parent) const
{
    // Cells of a table have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_rows;
}

int DataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

int DataSetTableModel::datasetRow(int row) const
{
    // With m_insertedAt at 2, view row 1 stays 1 and view row 2 reads dataset row 3, since dataset
    // row 2 is the record not yet announced.
    if (m_insertedAt >= 0 && row >= m_insertedAt)
        return row + 1;
    // With m_removedAt at 2, view row 2 gives -1 because its record is gone, and view row 3 reads
    // dataset row 2.
    if (m_removedAt >= 0 && row >= m_removedAt)
        return row == m_removedAt ? -1 : row - 1;
    return row;
}

QVariant DataSetTableModel::data(const QModelIndex &index, int role) const
{
    Field *field = index.isValid() && index.row() < m_rows ? fieldAt(index.column()) : nullptr;
    const int row = index.isValid() ? datasetRow(index.row()) : -1;
    // While controls are disabled the rows may differ from what the view was told.
    if (!field || row < 0 || row >= DataSet()->RowCount())
        return QVariant();
    try {
        // Fields read from the dataset's active record, so the scope must be in place before the
        // calls in the switch.
        ClientDataSet::ActiveRecordScope scope(*DataSet(), row);
        switch (role) {
        case Qt::DisplayRole:
            return field->DisplayText();
        case Qt::EditRole:
            return field->Text();
        case ValueRole:
            return field->AsVariant();
        case FieldNameRole:
            return field->FieldName();
        case Qt::TextAlignmentRole:
            switch (field->Alignment()) {
            case TextAlignment::LeftJustify:
                return int(Qt::AlignLeft | Qt::AlignVCenter);
            case TextAlignment::RightJustify:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            case TextAlignment::Center:
                return int(Qt::AlignCenter);
            }
            return QVariant();
        default:
            return QVariant();
        }
    } catch (...) {
        // A failing text or calculation handler must not cross into the view.
        return QVariant();
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole && section >= 0 && section < m_rows ? QVariant(section + 1) : QVariant();
    Field *field = fieldAt(section);
    if (!field)
        return QVariant();
    if (role == Qt::DisplayRole)
        return field->DisplayLabel();
    if (role == FieldNameRole)
        return field->FieldName();
    return QVariant();
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex &index) const
{
    Field *field = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (!field)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A calculated field is worked out per record and has no stored value to edit.
    if (!field->ReadOnly() && !DataSet()->ReadOnly() && field->Kind() != FieldKind::Calculated)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *field = index.isValid() && role == Qt::EditRole ? fieldAt(index.column()) : nullptr;
    if (!field || !(flags(index) & Qt::ItemIsEditable))
        return false;
    ClientDataSet &ds = *DataSet();
    // Cleared before the attempt, so that a message found afterwards belongs to this edit.
    m_lastError.clear();
    try {
        // MoveBy takes a distance: from row 7 to row 4 it is -3.
        if (ds.CurrentRow() != index.row())
            ds.MoveBy(index.row() - ds.CurrentRow());
        // The move may end on another row, and writing then would change the wrong record.
        if (ds.CurrentRow() != index.row() || !m_link->Edit())
            return false;
        field->SetText(value.toString());
        return true;
    } catch (const DatabaseError &e) {
        // This handler must precede the std::exception one, as DatabaseError derives from it. A
        // SilentAbort leaves the message empty, so the caller gets false with nothing to show.
        m_lastError = e.message();
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        m_lastError = QString::fromUtf8(e.what());
    }
    return false;
}
