// The items of a prepared page read as lines, as the exports that have no
// page positions (spreadsheets, rich text) need them: items whose tops lie
// within a millimetre share a line, lines run down the page and the items of a
// line run in the report's reading order.
#pragma once

#include "PreparedReport.h"

#include <functional>
#include <vector>

namespace PageLines {

struct Line
{
    double top = 0, bottom = 0; // millimetres
    std::vector<const PageItem *> items; // in reading order
};

// Where an item starts and ends along the reading direction, in millimetres
// from the page's reading edge (the right edge when right to left).
double startOf(const PageItem &item, const PreparedPage &page, bool rightToLeft);
double endOf(const PageItem &item, const PreparedPage &page, bool rightToLeft);

// The lines of the items `keep` accepts (all when it is empty).
std::vector<Line> lines(const PreparedPage &page, bool rightToLeft,
                        const std::function<bool(const PageItem &)> &keep = {});

} // namespace PageLines
