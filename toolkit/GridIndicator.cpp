/*
 * Draws a grid's row header as up to two strips, a state mark and a record number, and takes over
 * the painting of the grid's corner button for the number strip's title. Both setters end in one
 * width calculation, which also hides the header when neither strip is on. Number, selection and
 * state are asked of the grid and its data set at paint time, so no row state is stored here. Rows
 * and corner share one area calculation, which keeps title and numbers aligned.
 */
#include "GridIndicator.h"

#include "GridEngine.h"
#include "GridText.h"

#include <QAbstractButton>
#include <QEvent>

#include <QPainter>

namespace {

// Indexed by the kind's numeric value, then by row and column, so the order here must follow the
// enum's values 0 to 4.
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
    // None is -1 and has no pattern, so it must leave before the table is indexed; its image stays
    // fully transparent.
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
    updateWidth();
    // The corner above the fixed columns carries the record-number title.
    if (auto *corner = grid.findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);
}

void GridIndicatorHeader::setIndicator(bool on)
{
    m_indicator = on;
    updateWidth();
}

void GridIndicatorHeader::setRecordNumbers(bool on, int width)
{
    m_recordNumbers = on;
    m_recordNumberWidth = width;
    updateWidth();
}

void GridIndicatorHeader::updateWidth()
{
    // With both strips on and a number width of 48 this is 11 + 48 = 59. With both off it is 0,
    // and the header is hidden with its fixed width left as it was.
    const int width = (m_indicator ? IndicatorWidth : 0) + (m_recordNumbers ? m_recordNumberWidth : 0);
    setVisible(width > 0);
    if (width > 0)
        setFixedWidth(width);
    viewport()->update();
}

QString GridIndicatorHeader::recordNumberTitle() const
{
    return m_grid.RightToLeft() ? QStringLiteral("م") : QStringLiteral("No.");
}

QRect GridIndicatorHeader::recordNumberArea(const QRect &section) const
{
    if (!m_recordNumbers)
        return QRect();
    // The indicator comes first in reading order: at the left, or at the
    // right of a right-to-left grid.
    const int indicator = m_indicator ? IndicatorWidth : 0;
    // For a section from 0 to 58 with the indicator on, left-to-right gives 11 to 58 and
    // right-to-left 0 to 47, 48 pixels either way.
    QRect area = section;
    if (m_grid.RightToLeft())
        area.setRight(section.right() - indicator);
    else
        area.setLeft(section.left() + indicator);
    return area;
}

GridIndicatorKind GridIndicatorHeader::kindOf(int row) const
{
    ClientDataSet *ds = m_grid.DataSet();
    if (!ds || row < 0 || row >= ds->RowCount())
        return GridIndicatorKind::None;
    const bool selected = m_grid.IsRowSelected(row);
    if (row != ds->CurrentRow())
        return selected ? GridIndicatorKind::MultiDot : GridIndicatorKind::None;
    // The state is tested before the selection, so a selected current row shows the edit or insert
    // mark as long as that state lasts.
    if (ds->State() == DataSetState::Edit)
        return GridIndicatorKind::Edit;
    if (ds->State() == DataSetState::Insert)
        return GridIndicatorKind::Insert;
    return selected ? GridIndicatorKind::MultiArrow : GridIndicatorKind::Arrow;
}

void GridIndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->fillRect(rect, palette().color(QPalette::Button));
    if (m_recordNumbers) {
        const int number = m_grid.RecordNumberOf(logicalIndex);
        painter->save();
        painter->setFont(m_grid.horizontalHeader()->font());
        painter->setPen(m_grid.horizontalHeader()->palette().color(QPalette::ButtonText));
        // Number 0 leaves the area blank. Centred text ignores the horizontal offset, so only the
        // second 2 counts, moving the number down.
        if (number != 0)
            GridWriteText(*painter, recordNumberArea(rect), 2, 2, QString::number(number), TextAlignment::Center);
        painter->restore();
    }
    const GridIndicatorKind kind = m_indicator ? kindOf(logicalIndex) : GridIndicatorKind::None;
    if (kind == GridIndicatorKind::None)
        return;
    const QImage image = GridIndicatorImage(kind);
    const int left = m_grid.RightToLeft() ? rect.right() - IndicatorWidth + 1 : rect.left();
    // The 6-pixel image starts 4 pixels into the 11-pixel strip, which leaves one pixel free on
    // its right.
    painter->drawImage(QPoint(left + IndicatorWidth - image.width() - 1, rect.center().y() - image.height() / 2),
                       image);
}

QSize GridIndicatorHeader::sectionSizeFromContents(int logicalIndex) const
{
    Q_UNUSED(logicalIndex);
    return QSize(width(), m_grid.verticalHeader() == this ? defaultSectionSize() : IndicatorWidth);
}

bool GridIndicatorHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_recordNumbers) {
        paintCorner(static_cast<QWidget *>(watched));
        // Returning true keeps the button from painting over the title; without record numbers the
        // event goes on and the button paints itself.
        return true;
    }
    return QHeaderView::eventFilter(watched, event);
}

void GridIndicatorHeader::paintCorner(QWidget *corner) const
{
    QPainter painter(corner);
    const QRect area = corner->rect();
    painter.fillRect(area, palette().color(QPalette::Button));
    painter.setFont(m_grid.horizontalHeader()->font());
    painter.setPen(m_grid.horizontalHeader()->palette().color(QPalette::ButtonText));
    GridWriteText(painter, recordNumberArea(area), 0, 0, recordNumberTitle(), TextAlignment::Center);
}
