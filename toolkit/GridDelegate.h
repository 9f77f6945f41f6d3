// Paints a grid's cells through the grid (colours, hook, fonts) and makes its
// in-place editors: a lookup list, a pick list, an ellipsis button or a plain
// line. Enter typed in an editor commits it and then reaches the grid's hook.
#pragma once

#include <QStyledItemDelegate>

class GridEngine;

class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridEngine &grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    GridEngine &m_grid;
};
