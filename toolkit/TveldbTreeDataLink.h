// The data link of the data tree: it holds the names of the key, parent and
// text fields, reads the dataset's rows for building the tree, and tells the
// tree when the dataset opens or closes, moves, or changes its editing state.
#pragma once

#include "DataTreeBuilder.h"
#include "platform/dataset/DataLink.h"

#include <functional>

class TveldbTreeDataLink : public DataLink
{
public:
    QString Node_id, Parent_id, NodeText_a, NodeText_e;
    bool Busy = false;

    // Walks the dataset from its first record to its end (it stays there)
    // and collects each record's parent, key and text of the language.
    std::vector<NodeRecord> ReadRows(bool arabic);
    // The key of the current record; 0 when closed or empty.
    qint32 CurrentKey() const;
    QString CurrentText(bool arabic) const;

    std::function<void()> OnActiveChange;
    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;

protected:
    void activeChanged() override;
    void dataSetChanged() override;
    void editingChanged() override;
};
