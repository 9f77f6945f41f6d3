// Mirrors horizontal anchors.
#include "QalAnchors.h"

namespace QalAnchors {

Qt::Edges mirrored(Qt::Edges anchors)
{
    const Qt::Edges vertical = anchors & (Qt::TopEdge | Qt::BottomEdge);
    // Left is tested first, so Left and Right together give Right, and a second call then gives
    // Left alone.
    if (anchors & Qt::LeftEdge)
        return vertical | Qt::RightEdge;
    if (anchors & Qt::RightEdge)
        return vertical | Qt::LeftEdge;
    return anchors;
}

} // namespace QalAnchors
