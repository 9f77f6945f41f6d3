// The table model grids show a client dataset through: one row per shown
// record (the one being inserted included), one column per field. It follows
// the data source: inserted, deleted and edited rows arrive as row and data
// signals, a move of the cursor as currentRowChanged, anything larger as a
// reset. Cells read their row through the dataset's active-record scope, so
// calculated fields and a grid's colour hook see the row being painted.
#pragma once

#include "ClientDataSet.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>

class DataSource;

class DataSetTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role { FieldNameRole = Qt::UserRole + 1, ValueRole };

    explicit DataSetTableModel(QObject *parent = nullptr);
    ~DataSetTableModel() override;

    void SetDataSource(DataSource *source);
    DataSource *GetDataSource() const;
    ClientDataSet *DataSet() const;

    Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;
    int currentRow() const;
    // Runs `paint` with the dataset's fields reading `row` (0-based).
    void withRecord(int row, const std::function<void()> &paint) const;
    // The message of the last edit the dataset refused.
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Moves to the row, starts an edit and writes the text as a control
    // would; false (see lastError) when the dataset refuses.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);

private:
    class Link;
    friend class Link;
    void reset();
    void onEvent(DataEvent event, Field *field, int row);
    int datasetRow(int row) const;

    std::unique_ptr<Link> m_link;
    int m_rows = 0;
    int m_columns = 0;
    int m_insertedAt = -1;
    int m_removedAt = -1;
    QString m_lastError;
};
