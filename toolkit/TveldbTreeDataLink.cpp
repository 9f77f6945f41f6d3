// Reading the tree's rows and passing the dataset's notices on.
#include "TveldbTreeDataLink.h"

#include "platform/dataset/ClientDataSet.h"

// Reads node rows and the current record for a tree, and forwards dataset notices to its
// callbacks. ReadRows moves the cursor, so the caller sets Busy around it to hold back data and
// editing notices; opening and closing are reported regardless of Busy.
std::vector<NodeRecord> TveldbTreeDataLink::ReadRows(bool arabic)
{
    std::vector<NodeRecord> rows;
    ClientDataSet *ds = DataSet();
    if (!Active() || ds->IsEmpty())
        return rows;
    Field &parent = ds->FieldByName(Parent_id);
    Field &node = ds->FieldByName(Node_id);
    Field &text = ds->FieldByName(arabic ? NodeText_a : NodeText_e);
    // The field objects are fetched once and give the values of whichever record the cursor is on,
    // so each Next changes what they return.
    for (ds->First(); !ds->Eof(); ds->Next())
        rows.push_back({parent.AsInteger(), node.AsInteger(), text.AsString()});
    return rows;
}

// A missing key field also gives 0, which looks the same as a record whose key is 0.
qint32 TveldbTreeDataLink::CurrentKey() const
{
    if (!Active() || DataSet()->IsEmpty())
        return 0;
    const Field *node = DataSet()->FindField(Node_id);
    return node ? node->AsInteger() : 0;
}

QString TveldbTreeDataLink::CurrentText(bool arabic) const
{
    if (!Active() || DataSet()->IsEmpty())
        return {};
    const Field *text = DataSet()->FindField(arabic ? NodeText_a : NodeText_e);
    return text ? text->AsString() : QString();
}

void TveldbTreeDataLink::activeChanged()
{
    if (OnActiveChange)
        OnActiveChange();
}

void TveldbTreeDataLink::dataSetChanged()
{
    if (!Busy && OnDataChange)
        OnDataChange();
}

void TveldbTreeDataLink::editingChanged()
{
    if (!Busy && OnEditingChange)
        OnEditingChange();
}
