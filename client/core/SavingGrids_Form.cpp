// Per-user column widths of a form's grids.
#include "client/core/SavingGrids_Form.h"

#include "client/core/CommonClient.h"
#include "client/core/SavingGrids_FormRules.h"
#include "common/CurrentAccount.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "toolkit/TqalDBGrid.h"

#include <QMap>

namespace {

// Both the load and the save open the stored rows through this provider, and the save sends its
// changes back through it. Each asks for the rows by the current user and the form's objectName(),
// so the form must carry its final name before either runs; after a rename the old rows are no
// longer found. Within a form, a row is matched to a column by grid name and column index.
const QString provider = QStringLiteral("TSavingGridsForm");

using ColumnKey = QPair<QString, int>; // grid name, column index

// Takes the width the grid itself reports for the column and falls back to the column definition's
// Width when that is negative. A reported 0 counts as a width and is kept.
int widthOf(const TqalDBGrid &grid, int column)
{
    const int width = grid.ColumnWidth(column);
    return width >= 0 ? width : grid.Columns(column).Width();
}

} // namespace

TSavingGridsForm::TSavingGridsForm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Form2"));
}

QList<TqalDBGrid *> TSavingGridsForm::grids() const
{
    return findChildren<TqalDBGrid *>();
}

void TSavingGridsForm::LoadGridSettings()
{
    ClientDataSet rows;
    ClientDataSet *dataSet = &rows;
    OpenRemoteDataSet(dataSet, provider, GridSettingsSql(CurrentUser.User_id, objectName()));
    if (!rows.Active())
        return;
    // A later grid with the same object name replaces the earlier one here, so the stored widths
    // reach just one of them.
    QMap<QString, TqalDBGrid *> byName;
    for (TqalDBGrid *grid : grids())
        byName.insert(grid->objectName(), grid);
    QList<TqalDBGrid *> changed;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        TqalDBGrid *grid = byName.value(rows.FieldByName(QStringLiteral("Grid_name")).AsString());
        const int index = rows.FieldByName(QStringLiteral("Col_Index")).AsInteger();
        // An unknown grid name yields null from the map. The index is tested against the present
        // column count: with 3 columns, 0 to 2 pass and a stored 3 is skipped.
        if (!grid || index < 0 || index >= grid->ColumnCount())
            continue;
        grid->Columns(index).SetWidth(rows.FieldByName(QStringLiteral("Col_Width")).AsInteger());
        if (!changed.contains(grid))
            changed.append(grid);
    }
    // Each touched grid is told once, after all its widths are set, rather than once per column.
    for (TqalDBGrid *grid : changed)
        grid->ColumnsChanged();
}

// Compares the present widths with the stored rows and turns the differences into edits, deletions
// and new rows. With stored widths 80, 100, 50 and a grid that now has two columns of 80 and 120,
// the first row stays, the second is edited and the third is deleted.
bool TSavingGridsForm::SaveGridSettings()
{
    QMap<ColumnKey, int> wanted;
    for (const TqalDBGrid *grid : grids())
        for (int i = 0; i < grid->ColumnCount(); ++i)
            wanted.insert({grid->objectName(), i}, widthOf(*grid, i));

    ClientDataSet rows;
    ClientDataSet *dataSet = &rows;
    OpenRemoteDataSet(dataSet, provider, GridSettingsSql(CurrentUser.User_id, objectName()));
    if (!rows.Active())
        return false;
    // Rows already stored keep their place; only what differs is sent. The
    // walk runs backwards, so a deletion never moves a row still to come.
    QMap<ColumnKey, int> missing = wanted;
    // Record numbers run from 1 to RowCount().
    for (int row = rows.RowCount(); row >= 1; --row) {
        rows.SetRecNo(row);
        const ColumnKey key{rows.FieldByName(QStringLiteral("Grid_name")).AsString(),
                            rows.FieldByName(QStringLiteral("Col_Index")).AsInteger()};
        const auto it = wanted.constFind(key);
        // The row belongs to a grid or column the form no longer has.
        if (it == wanted.constEnd()) {
            rows.Delete();
            continue;
        }
        Field &width = rows.FieldByName(QStringLiteral("Col_Width"));
        if (width.AsInteger() != *it) {
            rows.Edit();
            width.SetAsInteger(*it);
            rows.Post();
        }
        // Whatever is still in this map after the walk has no stored row and is appended below.
        missing.remove(key);
    }
    for (auto it = missing.constBegin(); it != missing.constEnd(); ++it) {
        rows.Append();
        rows.FieldByName(QStringLiteral("User_ID")).SetAsInteger(CurrentUser.User_id);
        rows.FieldByName(QStringLiteral("Form_name")).SetAsString(objectName());
        rows.FieldByName(QStringLiteral("Grid_name")).SetAsString(it.key().first);
        rows.FieldByName(QStringLiteral("Col_Index")).SetAsInteger(it.key().second);
        rows.FieldByName(QStringLiteral("Col_Width")).SetAsInteger(it.value());
        rows.Post();
    }
    // With no differences the save succeeds without sending anything.
    return rows.ChangeCount() == 0 || ApplyAndRefresh(rows, provider);
}
