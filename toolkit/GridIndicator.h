// The fixed columns left of a data grid's cells, as one row header: the
// indicator column, which marks the current record (an arrow, an I-beam while
// editing, a star while inserting) and the selected rows (a dot, or an arrow
// with a dot on the current one), and, on the Vel grid, the record-number
// column after it, whose title ("No.", or "م" right-to-left) stands in the
// grid's corner.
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
    static constexpr int IndicatorWidth = 11;

    explicit GridIndicatorHeader(GridEngine &grid);

    // The mark a row shows now.
    GridIndicatorKind kindOf(int row) const;

    bool Indicator() const { return m_indicator; }
    void setIndicator(bool on);
    bool RecordNumbers() const { return m_recordNumbers; }
    void setRecordNumbers(bool on, int width);
    // The title of the record-number column in the grid's direction.
    QString recordNumberTitle() const;
    // Where the record numbers stand, in the header's own coordinates.
    QRect recordNumberArea(const QRect &section) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateWidth();
    void paintCorner(QWidget *corner) const;

    GridEngine &m_grid;
    bool m_indicator = true;
    bool m_recordNumbers = false;
    int m_recordNumberWidth = 48;
};
