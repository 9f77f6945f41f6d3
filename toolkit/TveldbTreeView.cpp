// Building the data tree and following the dataset.
#include "TveldbTreeView.h"

#include "Guard.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

// Builds tree items from the dataset's rows and keeps selection and cursor in step. A cursor move
// reaches followDataSet, which selects the node; a selection reaches nodeSelected, which locates
// the record and emits Change. Both set the link's Busy flag so that one move doesn't set off the
// other. The field names must be set before the dataset opens, because opening builds the tree.
TveldbTreeView::TveldbTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    m_link.OnActiveChange = [this] { BuildTree(); };
    m_link.OnDataChange = [this] { followDataSet(); };
    m_link.OnEditingChange = [this] {
        if (QTreeWidgetItem *node = nodeOfKey(m_link.CurrentKey()))
            node->setText(0, m_link.CurrentText(arabic()));
    };
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { RunGuarded([&] { nodeSelected(node); }); });
}

void TveldbTreeView::setDataSource(DataSource *source)
{
    m_link.SetDataSource(source);
}

qint32 TveldbTreeView::keyOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

// Busy covers both clear, which can change the current item, and the walk through the rows, which
// moves the cursor.
void TveldbTreeView::BuildTree()
{
    m_link.Busy = true;
    clear();
    try {
        const std::vector<NodeRecord> rows = m_link.ReadRows(arabic());
        std::vector<QTreeWidgetItem *> nodes;
        for (const TreePlace &place : DataTreeBuilder::Build(rows)) {
            const NodeRecord &row = rows[place.row];
            // The parent is an index into the nodes made so far, not into the rows, so a parent
            // must be placed before its children; a negative one means top level.
            auto *node = place.parent < 0 ? new QTreeWidgetItem(this) : new QTreeWidgetItem(nodes[place.parent]);
            node->setData(0, Qt::UserRole, row.nodeId);
            node->setText(0, m_showKey ? QString::number(row.nodeId) + QStringLiteral(": ") + row.text : row.text);
            nodes.push_back(node);
        }
        expandAll();
    } catch (...) {
        m_link.Busy = false;
        throw;
    }
    m_link.Busy = false;
}

QTreeWidgetItem *TveldbTreeView::nodeOfKey(qint32 key) const
{
    for (QTreeWidgetItemIterator it(const_cast<TveldbTreeView *>(this)); *it; ++it)
        if (keyOf(*it) == key)
            return *it;
    return nullptr;
}

// Busy is not set here, so a newly selected node also moves the dataset and emits Change.
bool TveldbTreeView::SelectNodeByKey(qint32 key)
{
    QTreeWidgetItem *node = nodeOfKey(key);
    if (node)
        setCurrentItem(node);
    return node != nullptr;
}

void TveldbTreeView::followDataSet()
{
    if (QTreeWidgetItem *node = nodeOfKey(m_link.CurrentKey()); node && node != currentItem()) {
        m_link.Busy = true;
        setCurrentItem(node);
        m_link.Busy = false;
    }
}

void TveldbTreeView::nodeSelected(QTreeWidgetItem *node)
{
    if (m_link.Busy || !node)
        return;
    if (m_link.Active()) {
        m_link.Busy = true;
        try {
            m_link.DataSet()->Locate(m_link.Node_id, keyOf(node));
        } catch (...) {
            m_link.Busy = false;
            throw;
        }
        m_link.Busy = false;
    }
    // Busy is already cleared, so a handler that moves the dataset is followed by the tree.
    emit Change(node);
}
