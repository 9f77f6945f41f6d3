/*
 * Turns the placed texts of a report's pages into rows and columns. build first gets one sorted
 * list of column edges for the whole report from columnStarts, then has PageLines cut each page
 * into lines and places each item through columnOf. Both passes use the same kept test and measure
 * with PageLines::startOf, so an item's start can be compared with the column edges. The widths
 * come last, from the edges and from the ends gathered while the cells were placed.
 */
#include "ReportSheet.h"

#include "PageLines.h"

#include <algorithm>
#include <cmath>

namespace ReportSheet {

namespace {

constexpr double SameEdge = 1.0; // millimetres

// Page headers count on the first page alone, or the captions would come again among the rows of
// later pages. Blank texts and items other than text make no cell.
bool kept(const PageItem &item, size_t page)
{
    if (item.kind != PageItem::Kind::Text || item.text.trimmed().isEmpty())
        return false;
    if (item.band == ReportBand::Type::PageFooter)
        return false;
    return item.band != ReportBand::Type::PageHeader || page == 0;
}

bool isDataBand(ReportBand::Type t)
{
    return t == ReportBand::Type::MasterData || t == ReportBand::Type::DetailData;
}

bool boldBand(ReportBand::Type t)
{
    return t == ReportBand::Type::GroupHeader || t == ReportBand::Type::GroupFooter || t == ReportBand::Type::Summary;
}

// Column start edges: those of the data rows' cells, or of every kept item
// when the report has no data rows. A column whose cells are empty in every
// row (a status shown only for some bills) still has its caption over a
// cell of the data rows: that caption's edge starts a column of its own, so
// it never shares a cell with its neighbour's caption.
std::vector<double> columnStarts(const PreparedReport &report)
{
    std::vector<double> data, all, emptyCells, captions;
    for (size_t p = 0; p < report.pages.size(); ++p) {
        const PreparedPage &page = report.pages[p];
        for (const PageItem &i : page.items) {
            // Blank data cells are gathered before the kept test, which would drop them.
            if (i.kind == PageItem::Kind::Text && isDataBand(i.band) && i.text.trimmed().isEmpty())
                emptyCells.push_back(PageLines::startOf(i, page, report.rightToLeft));
            if (!kept(i, p))
                continue;
            const double s = PageLines::startOf(i, page, report.rightToLeft);
            all.push_back(s);
            if (isDataBand(i.band))
                data.push_back(s);
            else if (i.band == ReportBand::Type::PageHeader)
                captions.push_back(s);
        }
    }
    if (!data.empty()) {
        for (double c : captions) {
            const bool overEmptyCell = std::any_of(emptyCells.begin(), emptyCells.end(),
                                                   [c](double e) { return std::abs(e - c) <= SameEdge; });
            if (overEmptyCell)
                data.push_back(c);
        }
    }
    std::vector<double> &edges = data.empty() ? all : data;
    std::sort(edges.begin(), edges.end());
    std::vector<double> starts;
    // Each edge is compared with the start of the current column, not with the edge before it: 10,
    // 10.8 and 11.5 give columns at 10 and 11.5.
    for (double e : edges) {
        if (starts.empty() || e > starts.back() + SameEdge)
            starts.push_back(e);
    }
    // There is at least one column, so the index from columnOf is valid in both `starts` and
    // `ends`.
    if (starts.empty())
        starts.push_back(0);
    return starts;
}

// Picks the last column that starts no more than SameEdge past `start`. With starts 10, 50 and 90,
// items at 49.5 and 70 fall in column 1, and one at 3, before them all, in column 0.
int columnOf(const std::vector<double> &starts, double start)
{
    int c = 0;
    for (int i = 0; i < int(starts.size()); ++i) {
        if (starts[size_t(i)] <= start + SameEdge)
            c = i;
    }
    return c;
}

} // namespace

Sheet build(const PreparedReport &report)
{
    Sheet sheet;
    sheet.name = report.name;
    sheet.rightToLeft = report.rightToLeft;
    const std::vector<double> starts = columnStarts(report);
    std::vector<double> ends(starts.size(), 0);

    for (size_t p = 0; p < report.pages.size(); ++p) {
        const PreparedPage &page = report.pages[p];
        const auto lines = PageLines::lines(page, report.rightToLeft, [p](const PageItem &i) { return kept(i, p); });
        for (const PageLines::Line &line : lines) {
            Row row;
            row.band = line.items.front()->band;
            int coveredTo = -1; // last column a cell of this row covers
            for (const PageItem *i : line.items) {
                const double start = PageLines::startOf(*i, page, report.rightToLeft);
                const double end = PageLines::endOf(*i, page, report.rightToLeft);
                const int column = columnOf(starts, start);
                if (column <= coveredTo && !row.cells.empty()) {
                    // Two texts in one column: the cell shows both, as text.
                    Cell &last = row.cells.back();
                    last.text += u' ' + i->text;
                    last.value.reset();
                    continue;
                }
                Cell cell;
                cell.column = column;
                // With starts 0, 30 and 60, a cell from 0 to 60.5 spans two columns: 60 is not
                // below 59.5, so a slight overlap does not take the third.
                while (column + cell.span < int(starts.size()) && starts[size_t(column + cell.span)] < end - SameEdge)
                    ++cell.span;
                cell.text = i->text;
                cell.value = i->value;
                cell.format = i->format;
                cell.bold = i->style->font.bold || boldBand(i->band);
                cell.centred = i->style->align == ReportObject::HAlign::Center;
                cell.color = i->style->color;
                coveredTo = column + cell.span - 1;
                // The end of a merged cell lies in a later column and says nothing about the width
                // of its first one.
                if (cell.span == 1)
                    ends[size_t(column)] = std::max(ends[size_t(column)], end);
                row.cells.push_back(std::move(cell));
            }
            sheet.rows.push_back(std::move(row));
        }
    }
    for (size_t c = 0; c < starts.size(); ++c) {
        // A column reaches to the next start. The last has none, so it takes the furthest end of
        // its unmerged cells and at least 20 mm. Starts at 40 and 43 give a width of 5, not 3.
        const double next = c + 1 < starts.size() ? starts[c + 1] : std::max(ends[c], starts[c] + 20);
        sheet.columnWidths.push_back(std::max(5.0, next - starts[c]));
    }
    return sheet;
}

} // namespace ReportSheet
