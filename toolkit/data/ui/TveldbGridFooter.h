// The strip of totals under a Vel data grid: one label per grid column, the
// sum of each column marked for totals shown under it in the field's display
// format. It places itself under its grid and keeps each label under its
// column as columns are sized, moved or scrolled, in either direction.
#pragma once

#include "toolkit/TvelPanel.h"

#include <QFrame>
#include <QPointer>
#include <vector>

class TveldbGrid;
class TvelLabel;

class TveldbGridFooter : public TvelPanel
{
    Q_OBJECT
public:
    explicit TveldbGridFooter(QWidget *parent = nullptr);
    ~TveldbGridFooter() override;

    TveldbGrid *DbGrid() const;
    void setDbGrid(TveldbGrid *grid);

    bool _Separtor() const { return m_separator; }
    void Set_Separtor(bool on);

    // One label and one separator line per grid column.
    void BuildColumns();
    // Sums the totals columns and shows them; only while the dataset browses.
    void CalcColumnsTotal();
    // A grid column moved: its total and line move with it.
    void MoveColumn(int fromIndex, int toIndex);
    // Places the footer under the grid and each label under its column.
    void Arrange();

    int labelCount() const { return int(m_labels.size()); }
    TvelLabel *label(int column) const { return m_labels.at(column); }
    QFrame *line(int column) const { return m_lines.at(column); }

signals:
    void totalsCalculated();

private:
    QPointer<TveldbGrid> m_grid;
    std::vector<TvelLabel *> m_labels;
    std::vector<QFrame *> m_lines;
    bool m_separator = false;
};
