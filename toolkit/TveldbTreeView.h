// The data tree: shows a self-referencing table (a key field, a parent-key
// field and an Arabic and an English text field) as a tree, and keeps the
// dataset's current record and the selected node together. The tree is built
// when the dataset opens; every row gets a node, a row whose parent is
// missing at the top level.
#pragma once

#include "DataBound.h"
#include "TveldbTreeDataLink.h"

#include <QTreeWidget>

class DataSource;

class TveldbTreeView : public QTreeWidget, public DataBound
{
    Q_OBJECT
public:
    explicit TveldbTreeView(QWidget *parent = nullptr);

    DataSource *dataSource() const { return m_link.GetDataSource(); }
    DataSource *boundDataSource() const override { return dataSource(); }
    void setDataSource(DataSource *source);
    void setNode_id(const QString &name) { m_link.Node_id = name; }
    void setParent_id(const QString &name) { m_link.Parent_id = name; }
    void setNodeText_a(const QString &name) { m_link.NodeText_a = name; }
    void setNodeText_e(const QString &name) { m_link.NodeText_e = name; }
    bool ShowKey() const { return m_showKey; }
    void setShowKey(bool on) { m_showKey = on; }

    // Removes the nodes and builds them again from the dataset.
    void BuildTree();
    // Selects the node of the key; false when there is none.
    bool SelectNodeByKey(qint32 key);
    QTreeWidgetItem *nodeOfKey(qint32 key) const;
    static qint32 keyOf(const QTreeWidgetItem *item);

signals:
    // A node was selected and the dataset moved to its record.
    void Change(QTreeWidgetItem *node);

private:
    bool arabic() const { return layoutDirection() == Qt::RightToLeft; }
    void followDataSet();
    void nodeSelected(QTreeWidgetItem *node);

    TveldbTreeDataLink m_link;
    bool m_showKey = false;
};
