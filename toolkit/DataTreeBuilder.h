// Builds the shape of a tree from the rows of a self-referencing table: each
// row has its own key and its parent's key (0 for a top-level row). Every
// row gets a place whatever the order of the rows: children follow their
// parent, and a row whose parent is missing, or that only leads round in a
// circle, stands at the top level.
#pragma once

#include <QString>
#include <vector>

struct NodeRecord
{
    qint32 parentId = 0;
    qint32 nodeId = 0;
    QString text;
};

struct TreePlace
{
    int row = 0; // index into the rows given
    int parent = -1; // index into the places of the parent's place, -1 at the top
};

namespace DataTreeBuilder {

// The places in the order to add them: a parent always comes before its
// children; rows keep their relative order among siblings.
std::vector<TreePlace> Build(const std::vector<NodeRecord> &rows);

} // namespace DataTreeBuilder
