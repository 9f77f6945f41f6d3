// The indicator column of a data grid: a narrow row header that marks the
// current record (an arrow, an I-beam while editing, a star while inserting)
// and the selected rows (a dot, or an arrow with a dot on the current one).
#pragma once

#include <QHeaderView>
#include <QImage>

class GridEngine;

enum class GridIndicatorKind { None = -1, Arrow = 0, Edit = 1, Insert = 2, MultiDot = 3, MultiArrow = 4 };

// The 6 by 11 pixel mark of a kind: black on a transparent ground.
QImage GridIndicatorImage(GridIndicatorKind kind);

class GridIndicatorHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridIndicatorHeader(GridEngine &grid);

    // The mark a row shows now.
    GridIndicatorKind kindOf(int row) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    GridEngine &m_grid;
};
