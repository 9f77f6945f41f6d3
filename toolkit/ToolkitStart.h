// The widget side of the toolkit's start, run once a QApplication exists: the
// Fusion style, the Windows font names mapped to Noto and DejaVu faces, the
// core units' notices shown as boxes, and the keyboard layout following the
// direction of the focused control.
#pragma once

namespace ToolkitStart {

// Safe to call more than once.
void run();

} // namespace ToolkitStart
