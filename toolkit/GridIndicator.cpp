#include "GridIndicator.h"

#include "GridEngine.h"

#include <QPainter>

namespace {

const char *const patterns[5][11] = {
    {"X.....", "XX....", "XXX...", "XXXX..", "XXXXX.", "XXXXXX", "XXXXX.", "XXXX..", "XXX...", "XX....", "X....."},
    {"XX..XX", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "XX..XX"},
    {"......", "......", "......", ".X..X.", "..XX..", "XXXXXX", "..XX..", ".X..X.", "......", "......", "......"},
    {"......", "......", "......", "..XX..", ".XXXX.", ".XXXX.", ".XXXX.", "..XX..", "......", "......", "......"},
    {"X.....", "XX....", ".XX...", "..XX..", "XX.XX.", "XX..XX", "XX.XX.", "..XX..", ".XX...", "XX....", "X....."},
};

} // namespace

QImage GridIndicatorImage(GridIndicatorKind kind)
{
    QImage image(6, 11, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    if (kind == GridIndicatorKind::None)
        return image;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 6; ++x)
            if (patterns[int(kind)][y][x] == 'X')
                image.setPixelColor(x, y, Qt::black);
    return image;
}

GridIndicatorHeader::GridIndicatorHeader(GridEngine &grid) : QHeaderView(Qt::Vertical, &grid), m_grid(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setFixedWidth(11);
}

GridIndicatorKind GridIndicatorHeader::kindOf(int row) const
{
    ClientDataSet *ds = m_grid.DataSet();
    if (!ds || row < 0 || row >= ds->RowCount())
        return GridIndicatorKind::None;
    const bool selected = m_grid.IsRowSelected(row);
    if (row != ds->CurrentRow())
        return selected ? GridIndicatorKind::MultiDot : GridIndicatorKind::None;
    if (ds->State() == DataSetState::Edit)
        return GridIndicatorKind::Edit;
    if (ds->State() == DataSetState::Insert)
        return GridIndicatorKind::Insert;
    return selected ? GridIndicatorKind::MultiArrow : GridIndicatorKind::Arrow;
}

void GridIndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->fillRect(rect, palette().color(QPalette::Button));
    const GridIndicatorKind kind = kindOf(logicalIndex);
    if (kind == GridIndicatorKind::None)
        return;
    const QImage image = GridIndicatorImage(kind);
    painter->drawImage(QPoint(rect.right() - image.width() - 1, rect.center().y() - image.height() / 2), image);
}

QSize GridIndicatorHeader::sectionSizeFromContents(int logicalIndex) const
{
    Q_UNUSED(logicalIndex);
    return QSize(11, m_grid.verticalHeader() == this ? defaultSectionSize() : 11);
}
