/*
 * Groups a page's items into lines by their top edges, then orders each line along the reading
 * direction. The lines hold pointers into page.items, so the page must outlive them and its item
 * list must not change meanwhile.
 */
#include "PageLines.h"

#include <algorithm>

namespace PageLines {

double startOf(const PageItem &item, const PreparedPage &page, bool rightToLeft)
{
    const QRectF r = item.rect.normalized();
    // On a page 210 wide, an item from 150 to 190 starts at 20 and ends at 60 when read right to
    // left.
    return rightToLeft ? page.size.width() - r.right() : r.left();
}

double endOf(const PageItem &item, const PreparedPage &page, bool rightToLeft)
{
    const QRectF r = item.rect.normalized();
    return rightToLeft ? page.size.width() - r.left() : r.right();
}

std::vector<Line> lines(const PreparedPage &page, bool rightToLeft, const std::function<bool(const PageItem &)> &keep)
{
    std::vector<const PageItem *> items;
    for (const PageItem &i : page.items) {
        if (!keep || keep(i))
            items.push_back(&i);
    }
    std::stable_sort(items.begin(), items.end(), [](const PageItem *a, const PageItem *b) {
        return a->rect.normalized().top() < b->rect.normalized().top();
    });
    constexpr double SameLine = 1.0;
    std::vector<Line> out;
    for (const PageItem *i : items) {
        const QRectF r = i->rect.normalized();
        // Measured from the line's first top, not from the previous item: tops 10, 10.8 and 11.5
        // make two lines.
        if (out.empty() || r.top() > out.back().top + SameLine)
            out.push_back(Line{r.top(), r.bottom(), {}});
        out.back().items.push_back(i);
        out.back().bottom = std::max(out.back().bottom, r.bottom());
    }
    for (Line &l : out) {
        std::stable_sort(l.items.begin(), l.items.end(), [&](const PageItem *a, const PageItem *b) {
            return startOf(*a, page, rightToLeft) < startOf(*b, page, rightToLeft);
        });
    }
    return out;
}

} // namespace PageLines
