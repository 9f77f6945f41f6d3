/*
 * Presents a dataset's table model through a grid's own column list, so that the order and choice
 * of columns are the grid's while rows and values stay with the dataset model. Rows map one to
 * one; a column finds its field by name on each call, and nothing is cached. Reads, flags and
 * edits go through sourceIndex to the dataset model, while titles come from the column objects.
 * Row changes and resets of the dataset model are passed on as this model's own.
 */
#include "GridColumnModel.h"

#include "GridText.h"

// Both the row model and the column list are kept by reference and must outlive the calls made
// here.
GridColumnModel::GridColumnModel(DataSetTableModel &rows, const std::vector<std::unique_ptr<GridColumn>> &columns,
                                 QObject *parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columns(columns)
{
    // The begin and end calls have to follow the source's own pair of signals, because rowCount
    // reads the source directly and changes between them.
    connect(&rows, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(&rows, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(&rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(&rows, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&rows, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    // The source's columns are numbered by field, not by grid column, so a change is reported
    // across the full width of its rows. With no columns there is no last index to report.
    connect(&rows, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        if (!m_columns.empty())
            emit dataChanged(index(from.row(), 0), index(to.row(), int(m_columns.size()) - 1));
    });
}

// Gives null for a column out of range or one with no field name, which the callers treat as an
// unbound column.
Field *GridColumnModel::fieldOf(int column) const
{
    if (column < 0 || column >= int(m_columns.size()) || m_columns[column]->FieldName.isEmpty())
        return nullptr;
    return m_rows.fieldAt(m_rows.columnOf(m_columns[column]->FieldName));
}

// To be called after the column list has changed; the reset makes attached views drop their
// indexes and read everything again.
void GridColumnModel::columnsChanged()
{
    beginResetModel();
    endResetModel();
}

int GridColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int GridColumnModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Keeps the row and swaps the column for the field's index: if grid column 0 shows the field with
// index 3, cell (5, 0) becomes (5, 3). An unbound column gives an invalid index.
QModelIndex GridColumnModel::sourceIndex(const QModelIndex &index) const
{
    Field *field = index.isValid() ? fieldOf(index.column()) : nullptr;
    return field ? m_rows.index(index.row(), field->Index()) : QModelIndex();
}

QVariant GridColumnModel::data(const QModelIndex &index, int role) const
{
    const QModelIndex source = sourceIndex(index);
    if (!source.isValid())
        return QVariant();
    // The marks do not hang on the field, which a reopened dataset makes anew.
    if (role == Qt::DisplayRole && m_columns[index.column()]->CheckMarks
        && fieldOf(index.column())->DataType() == FieldType::Boolean) {
        // Asks for the value rather than the display text, so the field's own texts play no part;
        // an invalid value shows no mark.
        const QVariant value = m_rows.data(source, DataSetTableModel::ValueRole);
        return value.isValid() ? QVariant(value.toBool() ? QStringLiteral("P") : QStringLiteral("O")) : QVariant();
    }
    return m_rows.data(source, role);
}

QVariant GridColumnModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return m_rows.headerData(section, orientation, role);
    if (section < 0 || section >= int(m_columns.size()))
        return QVariant();
    const GridColumn &column = *m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return titleText(column.EffectiveCaption());
    case Qt::FontRole:
        return column.TitleFont;
    case Qt::TextAlignmentRole:
        return int(column.TitleAlignment);
    case Qt::BackgroundRole:
        return column.TitleColor ? QVariant(*column.TitleColor) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags GridColumnModel::flags(const QModelIndex &index) const
{
    const QModelIndex source = sourceIndex(index);
    // A cell of an unbound column can still be selected but not edited.
    if (!source.isValid())
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    Qt::ItemFlags f = m_rows.flags(source);
    // The column can only take editing away, never grant it where the dataset model refuses.
    if (m_columns[index.column()]->ReadOnly)
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool GridColumnModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex source = sourceIndex(index);
    return source.isValid() && m_rows.setData(source, value, role);
}

QString GridColumnModel::titleText(const QString &caption)
{
    return GridTextLines(caption).join(u'\n');
}
