/*
 * Restyles grids and panels in place: a column is looked up by field name, turned into a
 * check-mark column, or coloured with the rest of its form. The lookup and the check marks split
 * their field list through one helper and compare names trimmed and without regard to case. New
 * looks are written straight into the grid's column objects, and a repaint is requested
 * afterwards.
 */
#include "GridHelpers.h"

#include "GridColumnModel.h"
#include "TqalDBGrid.h"
#include "TvelPanel.h"

#include <QHeaderView>

#include "platform/dataset/BooleanField.h"

namespace {

// Empty entries go before the callers trim, so "|Name||Code" gives Name and Code, but an entry of
// blanks survives and is trimmed to an empty name.
QStringList entries(const QString &fieldList)
{
    return fieldList.split(u'|', Qt::SkipEmptyParts);
}

} // namespace

int FindGridColumn(const GridEngine &grid, const QString &fieldList)
{
    const QStringList names = entries(fieldList);
    if (names.isEmpty())
        return -1;
    int found = -1;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        if (grid.Columns(i).FieldName.compare(names.first().trimmed(), Qt::CaseInsensitive) == 0)
            found = i;
    return found;
}

void SetCheckColumns(GridEngine &grid, const QString &fieldList)
{
    QFont symbols(QStringLiteral("Wingdings 2"), 14);
    symbols.setBold(true);
    for (const QString &name : entries(fieldList))
        for (int i = 0; i < grid.ColumnCount(); ++i) {
            GridColumn &column = grid.Columns(i);
            if (column.FieldName.compare(name.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            // The cast gives null when the field is not Boolean; such a column skips only this
            // step.
            if (auto *flag = dynamic_cast<BooleanField *>(grid.columnModel().fieldOf(i)))
                flag->SetDisplayValues(QStringLiteral("P;O"));
            column.CheckMarks = true;
            // Both languages' fonts, so that switching the language keeps the marks.
            // The title keeps the grid's own font: it is a word the user reads,
            // which a symbol font at this size would cut short or garble.
            column.Font = column.Font_a = column.Font_e = symbols;
            column.FontColor = Qt::red;
        }
    grid.viewport()->update();
}

void ColorFormGrids(QWidget *form)
{
    if (!form)
        return;
    for (TqalDBGrid *grid : form->findChildren<TqalDBGrid *>()) {
        grid->SetColor(GridEngine::colorOf(14806749));
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            GridColumn &column = grid->Columns(i);
            const bool odd = i % 2 == 1;
            column.Color = GridEngine::colorOf(odd ? 15790320 : 14739692);
            column.TitleColor = GridEngine::colorOf(odd ? 13168890 : 11853030);
        }
        grid->viewport()->update();
        // The titles are drawn in the header's own viewport, which the grid's update above does
        // not cover.
        grid->horizontalHeader()->viewport()->update();
    }
    for (TvelPanel *panel : form->findChildren<TvelPanel *>()) {
        panel->setColorFrom(GridEngine::colorOf(16382709));
        panel->setColorTo(GridEngine::colorOf(14931654));
        panel->setGradFill(true);
        panel->update();
    }
}
