// The table model a grid's view shows: the rows of the dataset model, and one
// column per grid column, each reading the dataset column of its field name.
// Row inserts, removals and resets pass through as they are, so the view
// never re-reads more rows than it shows.
#pragma once

#include "GridColumn.h"

#include "platform/dataset/DataSetTableModel.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

class GridColumnModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    GridColumnModel(DataSetTableModel &rows, const std::vector<std::unique_ptr<GridColumn>> &columns,
                    QObject *parent = nullptr);

    // The dataset field a grid column shows, null when unbound or inactive.
    Field *fieldOf(int column) const;
    // Call after columns were added, removed or rebound.
    void columnsChanged();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The title text with "|" and ";" as line breaks.
    static QString titleText(const QString &caption);

private:
    QModelIndex sourceIndex(const QModelIndex &index) const;

    DataSetTableModel &m_rows;
    const std::vector<std::unique_ptr<GridColumn>> &m_columns;
};
