// Orders the rows of a self-referencing table into a tree.
#include "DataTreeBuilder.h"

#include <algorithm>
#include <unordered_map>

namespace DataTreeBuilder {

std::vector<TreePlace> Build(const std::vector<NodeRecord> &rows)
{
    const int count = int(rows.size());
    std::unordered_map<qint32, int> firstRowOfKey;
    for (int i = 0; i < count; ++i)
        firstRowOfKey.try_emplace(rows[i].nodeId, i);

    // The row a row hangs under, -1 for the top level.
    std::vector<int> parentRow(count, -1);
    std::vector<std::vector<int>> children(count);
    std::vector<int> tops;
    for (int i = 0; i < count; ++i) {
        const auto found = rows[i].parentId == 0 ? firstRowOfKey.end() : firstRowOfKey.find(rows[i].parentId);
        if (found == firstRowOfKey.end() || found->second == i) {
            tops.push_back(i);
            continue;
        }
        parentRow[i] = found->second;
        children[found->second].push_back(i);
    }

    std::vector<TreePlace> places;
    places.reserve(count);
    std::vector<bool> placed(count, false);
    auto placeFrom = [&](int top) {
        std::vector<std::pair<int, int>> stack{{top, -1}};
        while (!stack.empty()) {
            const auto [row, parentPlace] = stack.back();
            stack.pop_back();
            if (placed[row])
                continue;
            placed[row] = true;
            const int place = int(places.size());
            places.push_back({row, parentPlace});
            for (auto child = children[row].rbegin(); child != children[row].rend(); ++child)
                stack.push_back({*child, place});
        }
    };
    for (int top : tops)
        placeFrom(top);
    // Rows that lead only round a circle of parents reach no top: the first
    // of each circle stands at the top level with the rest under it.
    for (int i = 0; i < count; ++i)
        if (!placed[i]) {
            children[parentRow[i]].erase(std::find(children[parentRow[i]].begin(), children[parentRow[i]].end(), i));
            placeFrom(i);
        }
    return places;
}

} // namespace DataTreeBuilder
