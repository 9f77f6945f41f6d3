// The data tree: the same tree whatever the order of the rows, rows whose
// parent is missing (or that only lead round a circle) at the top level, and
// the current record and the selected node following each other.
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"
#include "toolkit/DataTreeBuilder.h"
#include "toolkit/TveldbTreeView.h"

#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// The tree as text: each node "key(children...)", siblings in order.
QString shapeOf(const QTreeWidgetItem *node)
{
    QString text = QString::number(TveldbTreeView::keyOf(node));
    if (node->childCount() == 0)
        return text;
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i)
        children << shapeOf(node->child(i));
    // Siblings are sorted as text, each with its whole subtree, so the order of the nodes in the
    // widget does not count. As text, "10" comes before "2".
    std::sort(children.begin(), children.end());
    return text + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString shapeOf(const TveldbTreeView &tree)
{
    QStringList tops;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        tops << shapeOf(tree.topLevelItem(i));
    std::sort(tops.begin(), tops.end());
    return tops.join(QLatin1Char(' '));
}

// A parent of 0, or one that no row has as its id, puts the row at the top level.
struct Row
{
    int id, parent;
};

// Members are destroyed in reverse order, so the tree goes before the source it listens to, and
// the source before its dataset.
class DataTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source.SetDataSet(&ds);
        tree.setNode_id(QStringLiteral("Group_id"));
        tree.setParent_id(QStringLiteral("Parent_id"));
        tree.setNodeText_a(QStringLiteral("Name_a"));
        tree.setNodeText_e(QStringLiteral("Name_e"));
        tree.setDataSource(&source);
    }

    // The tree is built when the dataset opens with these rows.
    void load(const std::vector<Row> &rows)
    {
        remote::DataPacket packet;
        for (const char *name : {"Group_id", "Parent_id", "Name_a", "Name_e"}) {
            remote::PacketColumn c;
            c.name = QString::fromLatin1(name);
            // The type follows from the column's name: those starting with "Name" are text of size
            // 20, the others integers of size 0. The values of each row below must keep the same
            // order as these columns.
            c.type = c.name.startsWith(QLatin1String("Name")) ? QStringLiteral("VARCHAR") : QStringLiteral("INT");
            c.kind = remote::fieldKindOf(c.type);
            c.size = c.type == QLatin1String("INT") ? 0 : 20;
            packet.columns << c;
        }
        for (const Row &r : rows)
            packet.rows << QVector<QVariant>{qlonglong(r.id), qlonglong(r.parent),
                                             QStringLiteral("مجموعة %1").arg(r.id),
                                             QStringLiteral("Group %1").arg(r.id)};
        ds.SetData(packet);
    }

    ClientDataSet ds;
    DataSource source;
    TveldbTreeView tree;
};

TEST_F(DataTree, BuildsTheSameTreeForEveryRowOrder)
{
    // Row 9 names the parent 99, which no row has, so it stands at the top level and still keeps
    // its child 10. The first round loads the rows in this order, and the shuffle at the end of
    // each round prepares the next.
    std::vector<Row> rows = {{1, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 0}, {6, 5}, {7, 3}, {8, 6}, {9, 99}, {10, 9}};
    const QString expected = QStringLiteral("1(2(3(7)),4) 5(6(8)) 9(10)");
    std::mt19937 random(11);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        load(rows);
        EXPECT_EQ(shapeOf(tree), expected);
        EXPECT_EQ(tree.nodeOfKey(7)->text(0), QStringLiteral("Group 7"));
        std::shuffle(rows.begin(), rows.end(), random);
    }
}

TEST_F(DataTree, AChainGivenChildFirstIsWhole)
{
    load({{3, 2}, {2, 1}, {1, 0}});
    EXPECT_EQ(shapeOf(tree), QStringLiteral("1(2(3))"));
}

TEST(DataTreeShape, RowsInACircleStandAtTheTopWithTheRestUnderThem)
{
    // The first two rows name each other and the third names itself, so a walk down from the top
    // level would never reach them.
    const std::vector<NodeRecord> rows = {{2, 1, {}}, {1, 2, {}}, {3, 3, {}}, {0, 4, {}}};
    const std::vector<TreePlace> places = DataTreeBuilder::Build(rows);
    ASSERT_EQ(places.size(), rows.size());
    std::vector<int> seen;
    for (const TreePlace &p : places) {
        seen.push_back(p.row);
        if (p.parent >= 0) {
            // A place's parent is an index into the places, negative at the top level. The place's
            // own index is the size of seen less one, so its parent must be below that; whoever
            // creates the nodes in this order then finds each parent already made.
            EXPECT_LT(p.parent, int(seen.size()) - 1) << "a parent comes first";
        }
    }
    std::sort(seen.begin(), seen.end());
    // Each row is placed exactly once: a circle neither loses a row nor repeats one.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

// The right-to-left layout makes the tree take its text from Name_a instead of Name_e, and ShowKey
// puts "2: " before it. Both are set before the rows are loaded, so the first build has to use
// them.
TEST_F(DataTree, ShowsTheKeyAndTheLanguageOfTheTree)
{
    tree.setShowKey(true);
    tree.setLayoutDirection(Qt::RightToLeft);
    load({{1, 0}, {2, 1}});
    EXPECT_EQ(tree.nodeOfKey(2)->text(0), QStringLiteral("2: مجموعة 2"));
    EXPECT_TRUE(tree.isExpanded(tree.indexFromItem(tree.nodeOfKey(1))));
}

TEST_F(DataTree, TheRecordAndTheNodeFollowEachOther)
{
    load({{1, 0}, {2, 1}, {3, 1}});
    // The spy starts after the load, so signals from building the tree are not counted and the
    // selection of node 3 must give exactly one.
    QSignalSpy changes(&tree, &TveldbTreeView::Change);
    EXPECT_TRUE(tree.SelectNodeByKey(3));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Group_id")).AsInteger(), 3);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(tree.SelectNodeByKey(42));

    ds.First();
    EXPECT_EQ(TveldbTreeView::keyOf(tree.currentItem()), 1);

    // Next moves from record 1 to record 2, so the new name posted here has to appear on node 2.
    ds.Next();
    ds.Edit();
    ds.FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Nurses"));
    ds.Post();
    EXPECT_EQ(tree.nodeOfKey(2)->text(0), QStringLiteral("Nurses"));

    ds.Close();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

} // namespace
