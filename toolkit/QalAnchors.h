// The horizontal anchors of the Qal check boxes and buttons, mirrored at each
// language switch: left becomes right, right alone becomes left, neither stays;
// a control anchored on both sides ends on the right only. Top and bottom stay.
#pragma once

#include <qnamespace.h>

namespace QalAnchors {

Qt::Edges mirrored(Qt::Edges anchors);

} // namespace QalAnchors
