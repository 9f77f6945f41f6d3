// Routes the errors and questions of the non-visual toolkit units
// (toolkit/core/CoreNotice.h) to the message service, each in the kind of box
// its unit shows: the Vel message form, or the Qal or Zep system box.
#pragma once

namespace CoreNoticeBridge {

// Installs the handlers (once; later calls do nothing).
void install();

} // namespace CoreNoticeBridge
